#pragma once

// Messages as a load hands them over and the views of a set that its tests compare.
#include "single_entries/Loader.h"
#include "single_entries/MessageSet.h"
#include "tests/search_sort/SortSearchForTests.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <set>

// Messages as a load hands them over: ids 1000 + load position, a few contacts (one author position not cached),
// bodies of words that differ in case, many equal time stamps.
inline LoadResult MakeLoad(int count, unsigned seed = 1) {
    LoadResult load;
    load.contactsByIndex = {
        {0, {0, QStringLiteral("anna"), QStringLiteral("Anna B")}},
        {1, {0, QStringLiteral("Bob"), QStringLiteral("bob")}},
        {2, {0, QStringLiteral("carl"), QString()}},
        {5, {1, QStringLiteral("\u00e9mile"), QStringLiteral("Dora")}},
    };
    load.contactIndexByName = {{QStringLiteral("anna"), 0}, {QStringLiteral("Bob"), 1}};
    const QString words[] = {QStringLiteral("apple"),      QStringLiteral("Apple"), QStringLiteral("APPLE pie"),
                             QStringLiteral("b\u00e4r"),   QStringLiteral("Bar"),   QStringLiteral("zebra"),
                             QStringLiteral("\u00c4rger"), QStringLiteral("ost"),   QStringLiteral("10"),
                             QStringLiteral("9"),          QStringLiteral("  "),    QString()};
    const qint32 authors[] = {-1, 0, 1, 2, 5, 7};
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i) {
        MessageData m;
        m.id = 1000 + i;
        m.body = words[random() % std::size(words)] + QLatin1Char(' ') + words[random() % std::size(words)];
        m.timestamp = qint32(random() % 50) - 1;
        m.authorContact = authors[random() % std::size(authors)];
        m.partnerContact = random() % 3 ? -1 : authors[random() % std::size(authors)];
        load.records.push_back(m);
    }
    load.viewIndex.assign(size_t(count), 0);
    return load;
}

inline std::vector<qint64> ShownIds(const MessageSet& set) {
    std::vector<qint64> ids;
    for (int row = 0; row < set.RowCount(); ++row)
        ids.push_back(set.RecordOfRow(row).id);
    return ids;
}

inline std::vector<int> ShownPositions(const MessageSet& set) {
    std::vector<int> positions;
    for (int row = 0; row < set.RowCount(); ++row)
        positions.push_back(set.PositionOfRow(row));
    return positions;
}

// The ids of the selected messages, after checking that every view of the selection tells the same.
inline std::set<qint64> SelectedIds(const MessageSet& set) {
    std::vector<int> rows;
    for (int row = 0; row < set.RowCount(); ++row)
        if (set.IsRowSelected(row))
            rows.push_back(row);
    EXPECT_EQ(set.SelectedCount(), int(rows.size()));
    // As the list walks it to draw and to find the preview's row.
    std::vector<int> walked;
    for (int row = set.NextSelectedRow(-1); row >= 0; row = set.NextSelectedRow(row))
        walked.push_back(row);
    EXPECT_EQ(walked, rows);
    MessageSet::Chosen chosen = set.ChooseSelected();
    EXPECT_TRUE(chosen.ids.empty()) << "read by the job";
    MessageSet::ReadIds(*set.SharedRecords(), chosen);
    std::vector<qint64> inShownOrder;
    for (const int row : rows)
        inShownOrder.push_back(set.RecordOfRow(row).id);
    EXPECT_EQ(chosen.ids, inShownOrder);
    EXPECT_EQ(chosen.generation, set.Generation());
    return {inShownOrder.begin(), inShownOrder.end()};
}

inline bool Contains(const QString& body, const QString& text) {
    return ContainsNoCase(reinterpret_cast<const char16_t*>(body.utf16()),
                          reinterpret_cast<const char16_t*>(text.utf16()));
}

// What a new search shows: the messages of the whole list, in its order, whose text contains text.
inline std::vector<qint64> FreshSearch(const std::vector<qint64>& wholeIds, const std::vector<MessageData>& records,
                                       const QString& text, const std::set<qint64>& removed = {}) {
    std::vector<qint64> ids;
    for (const qint64 id : wholeIds)
        if (!removed.count(id) && Contains(records[size_t(id - 1000)].body, text))
            ids.push_back(id);
    return ids;
}
