#include "single_entries/MessageSet.h"

#include "single_entries/Loader.h"
#include "store/Dates.h"
#include "tests/search_sort/SortSearchForTests.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <thread>

namespace {

// Messages as a load hands them over: ids 1000 + load position, a few contacts (one author position not cached),
// bodies of words that differ in case, many equal time stamps.
LoadResult MakeLoad(int count, unsigned seed = 1) {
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

std::vector<qint64> ShownIds(const MessageSet& set) {
    std::vector<qint64> ids;
    for (int row = 0; row < set.RowCount(); ++row)
        ids.push_back(set.RecordOfRow(row).id);
    return ids;
}

std::vector<int> ShownPositions(const MessageSet& set) {
    std::vector<int> positions;
    for (int row = 0; row < set.RowCount(); ++row)
        positions.push_back(set.PositionOfRow(row));
    return positions;
}

// The ids of the selected messages, after checking that every view of the selection tells the same.
std::set<qint64> SelectedIds(const MessageSet& set) {
    std::vector<int> rows;
    for (int row = 0; row < set.RowCount(); ++row)
        if (set.IsRowSelected(row))
            rows.push_back(row);
    EXPECT_EQ(set.SelectedRows(), rows);
    EXPECT_EQ(set.SelectedCount(), int(rows.size()));
    std::vector<int> fromRanges;
    for (const auto& [first, last] : set.SelectedRanges()) {
        EXPECT_TRUE(fromRanges.empty() || first > fromRanges.back() + 1) << "ranges apart and ascending";
        for (int row = first; row <= last; ++row)
            fromRanges.push_back(row);
    }
    EXPECT_EQ(fromRanges, rows);
    const MessageSet::Chosen chosen = set.ChooseSelected();
    std::vector<qint64> inShownOrder;
    for (const int row : rows)
        inShownOrder.push_back(set.RecordOfRow(row).id);
    EXPECT_EQ(chosen.ids, inShownOrder);
    EXPECT_EQ(chosen.generation, set.Generation());
    return {inShownOrder.begin(), inShownOrder.end()};
}

bool Contains(const QString& body, const QString& text) {
    return ContainsNoCase(reinterpret_cast<const char16_t*>(body.utf16()),
                          reinterpret_cast<const char16_t*>(text.utf16()));
}

// What a new search shows: the messages of the whole list, in its order, whose text contains text.
std::vector<qint64> FreshSearch(const std::vector<qint64>& wholeIds, const std::vector<MessageData>& records,
                                const QString& text, const std::set<qint64>& removed = {}) {
    std::vector<qint64> ids;
    for (const qint64 id : wholeIds)
        if (!removed.count(id) && Contains(records[size_t(id - 1000)].body, text))
            ids.push_back(id);
    return ids;
}

} // namespace

// The rows a sort gives are the shown positions sorted by the column; the selected messages stay selected on their
// new rows; a sort of a search result leaves the whole list's order alone.
TEST(MessageSet, SelectionFollowsMessagesThroughEverySort) {
    const LoadResult load = MakeLoad(300, 7);
    for (const bool filtered : {false, true}) {
        for (int column = 0; column <= 4; ++column) {
            for (const bool descending : {false, true}) {
                SCOPED_TRACE(testing::Message() << (filtered ? "filtered" : "whole list") << " column " << column
                                                << (descending ? " desc" : " asc"));
                MessageSet set;
                set.Replace(LoadResult(load));
                if (filtered)
                    set.SearchNow(QStringLiteral("a"));
                set.SelectRows(0, 9, true);
                set.SelectRows(40, 40, true);
                set.SelectRows(100, 130, true);
                set.SelectRows(105, 107, false);
                const std::set<qint64> selected = SelectedIds(set);
                ASSERT_EQ(selected.size(), 11u + 28u);
                std::vector<int> expected = ShownPositions(set);
                SortView(expected, int(expected.size()), load.records, load.contactsByIndex, column, descending,
                         SortLocale());
                const unsigned generation = set.Generation();

                set.SortNow(column, descending);
                EXPECT_EQ(ShownPositions(set), expected);
                EXPECT_NE(set.Generation(), generation);
                EXPECT_EQ(set.SortColumn(), column);
                EXPECT_EQ(set.SortDescending(), descending);
                EXPECT_EQ(set.Filtered(), filtered);
                EXPECT_EQ(SelectedIds(set), selected);

                if (filtered) {
                    set.SearchNow(QString());
                    std::vector<int> loadOrder(load.records.size());
                    std::iota(loadOrder.begin(), loadOrder.end(), 0);
                    EXPECT_EQ(ShownPositions(set), loadOrder);
                    EXPECT_EQ(set.SortColumn(), -1);
                    EXPECT_EQ(SelectedIds(set), selected);
                }
            }
        }
    }
}

// A search shows matches in the whole list's order, from that order and not from an earlier result; selected
// messages it hides leave the selection for good.
TEST(MessageSet, SearchKeepsOnlyTheSelectedMessagesItShows) {
    const LoadResult load = MakeLoad(300, 3);
    MessageSet set;
    set.Replace(LoadResult(load));
    set.SortNow(4, true);
    const std::vector<qint64> whole = ShownIds(set);
    set.SelectAll(true);
    set.SelectRows(0, 49, false);
    std::set<qint64> selected = SelectedIds(set);
    ASSERT_EQ(selected.size(), 250u);

    for (const QString& text : {QStringLiteral("APPLE"), QStringLiteral("b"), QStringLiteral("\u00e4")}) {
        SCOPED_TRACE(text.toStdString());
        if (set.Filtered())
            set.SortNow(0, false); // sorts only the earlier result
        EXPECT_EQ(set.SearchNow(text), int(FreshSearch(whole, load.records, text).size()));
        const std::vector<qint64> shown = ShownIds(set);
        EXPECT_EQ(shown, FreshSearch(whole, load.records, text));
        EXPECT_TRUE(set.Filtered());
        EXPECT_EQ(set.SearchText(), text);
        EXPECT_EQ(set.SortColumn(), -1);
        std::set<qint64> stillSelected;
        for (const qint64 id : shown)
            if (selected.count(id))
                stillSelected.insert(id);
        EXPECT_EQ(SelectedIds(set), stillSelected);
        selected = stillSelected;
    }
    ASSERT_FALSE(selected.empty());

    set.SearchNow(QString());
    EXPECT_FALSE(set.Filtered());
    EXPECT_EQ(ShownIds(set), whole);
    EXPECT_EQ(SelectedIds(set), selected) << "hidden messages do not come back selected";

    set.SearchNow(QStringLiteral("zebra"));
    set.SelectAll(true);
    EXPECT_EQ(set.SelectedCount(), set.RowCount());
    set.SearchNow(QString());
    const std::vector<qint64> zebras = FreshSearch(whole, load.records, QStringLiteral("zebra"));
    EXPECT_EQ(SelectedIds(set), std::set<qint64>(zebras.begin(), zebras.end()));
    set.SelectAll(false);
    EXPECT_EQ(set.SelectedCount(), 0);
    EXPECT_TRUE(set.SelectedRanges().empty());
}

// After a removal from a search result the list shows what a new search for the text would show: the remaining
// matches in the whole list's order, unsorted. The whole list keeps its order and sort, the selection the messages
// that were not removed.
TEST(MessageSet, RemoveWhileFilteredGivesWhatANewSearchGives) {
    struct Case {
        const char* name;
        int wholeSort; // column the whole list is sorted by first, -1 none
        int foundSort; // column the result is sorted by, -1 none
        bool stale;    // the result is sorted again after the messages were chosen: found by id
        bool all;      // every shown message is removed
    } const cases[] = {
        {"no sort", -1, -1, false, false},           {"result sorted", -1, 0, false, false},
        {"both sorted", 4, 1, false, false},         {"whole list sorted", 2, -1, false, false},
        {"chosen before a sort", 4, 3, true, false}, {"everything shown", 0, 4, false, true},
    };
    const LoadResult load = MakeLoad(400, 11);
    const QString text = QStringLiteral("apple");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageSet set;
        set.Replace(LoadResult(load));
        if (c.wholeSort >= 0)
            set.SortNow(c.wholeSort, false);
        const std::vector<qint64> whole = ShownIds(set);
        set.SearchNow(text);
        if (c.foundSort >= 0)
            set.SortNow(c.foundSort, true);
        ASSERT_GT(set.RowCount(), 40);

        set.SelectRows(0, 19, true);
        std::vector<int> rows;
        for (int row = c.all ? 0 : 5; row < (c.all ? set.RowCount() : 15); ++row)
            rows.push_back(row);
        const MessageSet::Chosen chosen = set.ChooseRows(rows);
        const std::set<qint64> removed(chosen.ids.begin(), chosen.ids.end());
        std::set<qint64> keptSelected;
        for (const qint64 id : SelectedIds(set))
            if (!removed.count(id))
                keptSelected.insert(id);
        if (c.stale)
            set.SortNow(0, false);

        EXPECT_EQ(set.Remove(chosen), int(removed.size()));
        EXPECT_EQ(set.Count(), int(load.records.size() - removed.size()));
        EXPECT_EQ(ShownIds(set), FreshSearch(whole, load.records, text, removed));
        EXPECT_TRUE(set.Filtered());
        EXPECT_EQ(set.SortColumn(), -1);
        EXPECT_EQ(SelectedIds(set), keptSelected);
        const std::vector<qint64> shown = ShownIds(set);
        set.SearchNow(text);
        EXPECT_EQ(ShownIds(set), shown);

        set.SearchNow(QString());
        std::vector<qint64> rest;
        for (const qint64 id : whole)
            if (!removed.count(id))
                rest.push_back(id);
        EXPECT_EQ(ShownIds(set), rest);
        for (int row = 0; row < set.RowCount(); ++row)
            ASSERT_EQ(set.Record(set.PositionOfRow(row)).id, rest[size_t(row)]);
    }
}

// Chosen messages whose positions went stale (records moved since) are found by id; then every record with a
// chosen id goes, while chosen positions that are still valid name exactly one record.
TEST(MessageSet, RemoveFindsStaleChoicesById) {
    LoadResult load = MakeLoad(50, 5);
    load.records[20].id = load.records[10].id;
    MessageSet set;
    set.Replace(LoadResult(load));
    set.SelectRows(9, 11, true);
    const MessageSet::Chosen stale = set.ChooseRows({10, 30});
    EXPECT_EQ(set.Remove(set.ChooseRows({0, 1, 2})), 3);
    EXPECT_EQ(set.Remove(stale), 3) << "position 10, its twin at 20, and 30";
    std::vector<qint64> expected;
    for (int i = 0; i < 50; ++i)
        if (i > 2 && i != 10 && i != 20 && i != 30)
            expected.push_back(1000 + i);
    EXPECT_EQ(ShownIds(set), expected);
    EXPECT_EQ(SelectedIds(set), (std::set<qint64>{1009, 1011}));

    const unsigned generation = set.Generation();
    EXPECT_EQ(set.Remove(stale), 0) << "already gone";
    EXPECT_EQ(set.Remove(MessageSet::Chosen{}), 0);
    EXPECT_EQ(set.Generation(), generation) << "nothing removed, nothing changed";

    MessageSet fresh;
    fresh.Replace(LoadResult(load));
    EXPECT_EQ(fresh.Remove(fresh.ChooseRows({10})), 1);
    EXPECT_EQ(fresh.Record(19).id, load.records[10].id) << "the twin stays";
}

// A record without a usable id was never deleted by id: a stale choice of the id its field happens to hold (0 for a
// NULL) takes only the record that really has that id.
TEST(MessageSet, RemoveByIdPassesOverRecordsWithoutId) {
    LoadResult load = MakeLoad(6, 3);
    load.records[1].id = 0;
    for (const int position : {3, 4}) {
        load.records[size_t(position)].id = 0;
        load.records[size_t(position)].hasId = false;
    }
    MessageSet set;
    set.Replace(std::move(load));
    const MessageSet::Chosen stale = set.ChooseRows({1});
    set.SortNow(0, true);
    EXPECT_EQ(set.Remove(stale), 1);
    std::vector<qint64> left = ShownIds(set);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<qint64>{0, 0, 1000, 1002, 1005}));
    int withoutId = 0;
    for (int position = 0; position < set.Count(); ++position)
        withoutId += set.Record(position).hasId ? 0 : 1;
    EXPECT_EQ(withoutId, 2);
}

// The current row follows its message through sorts, searches and removals, like the selection.
TEST(MessageSet, CurrentRowFollowsItsMessage) {
    MessageSet set;
    set.Replace(MakeLoad(40, 4));
    set.SetCurrentRow(7);
    const qint64 id = set.RecordOfRow(7).id;
    set.SortNow(0, false);
    ASSERT_GE(set.CurrentRow(), 0);
    EXPECT_EQ(set.RecordOfRow(set.CurrentRow()).id, id);
    EXPECT_EQ(set.Remove(set.ChooseRows({set.CurrentRow() == 0 ? 1 : 0})), 1);
    EXPECT_EQ(set.RecordOfRow(set.CurrentRow()).id, id);
    set.SearchNow(set.RecordOfRow(set.CurrentRow()).body);
    EXPECT_EQ(set.RecordOfRow(set.CurrentRow()).id, id);
    set.SearchNow(QStringLiteral("zzz-nowhere"));
    EXPECT_EQ(set.CurrentRow(), -1) << "hidden";
    set.SearchNow(QString());
    EXPECT_EQ(set.RecordOfRow(set.CurrentRow()).id, id) << "shown again";
    EXPECT_EQ(set.Remove(set.ChooseRows({set.CurrentRow()})), 1);
    EXPECT_EQ(set.CurrentRow(), -1) << "removed";
}

// Every change of the records or of what a row shows advances the generation; selecting and choosing do not.
TEST(MessageSet, GenerationAdvancesOnEveryChange) {
    const LoadResult load = MakeLoad(100, 2);
    struct Case {
        const char* name;
        std::function<void(MessageSet&)> change;
        bool advances;
    } const cases[] = {
        {"load", [&](MessageSet& s) { s.Replace(LoadResult(load)); }, true},
        {"clear", [](MessageSet& s) { s.Clear(); }, true},
        {"take records", [](MessageSet& s) { s.TakeRecords(); }, true},
        {"remove", [](MessageSet& s) { s.Remove(s.ChooseRows({3})); }, true},
        {"sort", [](MessageSet& s) { s.SortNow(2, false); }, true},
        {"sort of a result", [](MessageSet& s) { s.SearchNow(QStringLiteral("a")), s.SortNow(4, false); }, true},
        {"search", [](MessageSet& s) { s.SearchNow(QStringLiteral("a")); }, true},
        {"search finding nothing", [](MessageSet& s) { s.SearchNow(QStringLiteral("no such text")); }, true},
        {"empty search", [](MessageSet& s) { s.SearchNow(QString()); }, true},
        {"selection", [](MessageSet& s) { s.SelectRows(0, 5, true), s.SelectAll(true), s.SelectAll(false); }, false},
        {"choice", [](MessageSet& s) { s.ChooseAll(), s.ChooseSelected(); }, false},
        {"sort by no column", [](MessageSet& s) { s.SortNow(5, false); }, false},
        {"removal of nothing",
         [](MessageSet& s) {
             s.Remove(s.ChooseRows({-1, 100}));
         },
         false},
    };
    for (const Case& c : cases) {
        MessageSet set;
        set.Replace(LoadResult(load));
        const unsigned before = set.Generation();
        const std::vector<int> positions = ShownPositions(set);
        c.change(set);
        if (c.advances) {
            EXPECT_GT(set.Generation(), before) << c.name;
        } else {
            EXPECT_EQ(set.Generation(), before) << c.name;
            EXPECT_EQ(ShownPositions(set), positions) << c.name;
        }
    }
    MessageSet set;
    set.Replace(LoadResult(load));
    set.SearchNow(QStringLiteral("a"));
    set.TakeRecords();
    EXPECT_EQ(set.Count(), 0);
    EXPECT_EQ(set.RowCount(), 0);
    EXPECT_FALSE(set.Filtered());
}

// A job reading the records keeps them as they were while the set removes messages, also with the job running.
TEST(MessageSet, RemovalCopiesRecordsAJobHolds) {
    MessageSet set;
    set.Replace(MakeLoad(60000, 4));
    MessageSet::SortJob job = set.PrepareSort(0, false);
    const std::vector<MessageData> held = *job.records;
    std::thread sorting([&] { MessageSet::Sort(job); });
    std::vector<QString> texts;
    EXPECT_EQ(set.Remove(set.ChooseRows({0, 5, 6}), &texts), 3);
    EXPECT_TRUE(texts.empty()) << "the job still shows them";
    EXPECT_EQ(set.Record(0).id, 1001);
    sorting.join();
    ASSERT_EQ(job.records->size(), held.size());
    for (size_t i = 0; i < held.size(); ++i)
        ASSERT_EQ((*job.records)[i].id, held[i].id);
    EXPECT_TRUE(job.done);
    EXPECT_FALSE(set.ApplySort(std::move(job))) << "the set changed meanwhile";

    // Nobody else holds them now: they change in place, and the removed texts can be handed out.
    const QString removedText = set.Record(1).body;
    job = {};
    const MessageData* first = &set.Record(0);
    EXPECT_EQ(set.Remove(set.ChooseRows({1}), &texts), 1);
    EXPECT_EQ(&set.Record(0), first);
    EXPECT_EQ(set.Record(1).id, 1003);
    EXPECT_EQ(texts, std::vector<QString>{removedText});
}

// Prepare, a run on another thread and Apply give what the immediate calls give; a job the set has moved past, or
// one that did not finish, changes nothing.
TEST(MessageSet, JobsEqualTheImmediateCallsAndStaleOnesChangeNothing) {
    const LoadResult load = MakeLoad(500, 9);
    for (const bool filtered : {false, true}) {
        for (int column = 0; column <= 4; ++column) {
            for (const bool descending : {false, true}) {
                MessageSet now, later;
                now.Replace(LoadResult(load));
                later.Replace(LoadResult(load));
                if (filtered) {
                    now.SearchNow(QStringLiteral("b"));
                    later.SearchNow(QStringLiteral("b"));
                }
                now.SortNow(column, descending);
                MessageSet::SortJob job = later.PrepareSort(column, descending);
                std::thread([&] { MessageSet::Sort(job); }).join();
                EXPECT_TRUE(later.ApplySort(std::move(job)));
                EXPECT_EQ(ShownPositions(later), ShownPositions(now)) << column << descending << filtered;
                EXPECT_EQ(later.Generation(), now.Generation());

                MessageSet::SearchJob search = later.PrepareSearch(QStringLiteral("Ar"));
                std::thread([&] { MessageSet::Search(search); }).join();
                EXPECT_TRUE(later.ApplySearch(std::move(search)));
                now.SearchNow(QStringLiteral("Ar"));
                EXPECT_EQ(ShownPositions(later), ShownPositions(now));
            }
        }
    }

    MessageSet set;
    set.Replace(LoadResult(load));
    MessageSet::SortJob sort = set.PrepareSort(4, true);
    MessageSet::Sort(sort);
    MessageSet::SearchJob search = set.PrepareSearch(QStringLiteral("zebra"));
    MessageSet::Search(search);
    set.SortNow(1, false);
    const std::vector<int> positions = ShownPositions(set);
    const unsigned generation = set.Generation();
    EXPECT_FALSE(set.ApplySort(std::move(sort)));
    EXPECT_FALSE(set.ApplySearch(std::move(search)));
    EXPECT_FALSE(set.ApplySort(set.PrepareSort(4, true))) << "never sorted";
    EXPECT_FALSE(set.ApplySearch(set.PrepareSearch(QStringLiteral("zebra")))) << "never searched";
    EXPECT_EQ(ShownPositions(set), positions);
    EXPECT_EQ(set.Generation(), generation);
    EXPECT_EQ(set.SortColumn(), 1);
    EXPECT_FALSE(set.Filtered());
}

// The stop flag ends a sort or search of a set large enough for two cores; a stopped job changes nothing. A search
// that runs to its end over such a set gives the matches in the whole list's order.
TEST(MessageSet, StopFlagEndsSortAndSearch) {
    const LoadResult load = MakeLoad(60000, 6);
    MessageSet set;
    set.Replace(LoadResult(load));
    set.SortNow(4, false);
    const std::vector<qint64> whole = ShownIds(set);
    std::atomic<bool> stop{true};
    for (int column = 0; column <= 4; ++column) {
        MessageSet::SortJob job = set.PrepareSort(column, true);
        const std::vector<int> rows = job.rows;
        MessageSet::Sort(job, &stop);
        EXPECT_FALSE(job.done) << column;
        EXPECT_EQ(job.rows, rows) << column;
        EXPECT_FALSE(set.ApplySort(std::move(job)));
    }
    MessageSet::SearchJob search = set.PrepareSearch(QStringLiteral("apple"));
    MessageSet::Search(search, &stop);
    EXPECT_FALSE(search.done);
    EXPECT_TRUE(search.found.empty());
    EXPECT_FALSE(set.ApplySearch(std::move(search)));
    EXPECT_EQ(ShownIds(set), whole);

    // Stopped while running: either finished and right, or stopped and unchanged.
    stop = false;
    MessageSet::SortJob job = set.PrepareSort(0, true);
    const std::vector<int> rows = job.rows;
    std::thread sorting([&] { MessageSet::Sort(job, &stop); });
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    stop = true;
    sorting.join();
    if (job.done) {
        std::vector<int> expected = rows;
        SortView(expected, int(expected.size()), load.records, load.contactsByIndex, 0, true, SortLocale());
        EXPECT_EQ(job.rows, expected);
    } else {
        EXPECT_EQ(job.rows, rows);
    }

    EXPECT_EQ(set.SearchNow(QStringLiteral("PIE")),
              int(FreshSearch(whole, load.records, QStringLiteral("pie")).size()));
    EXPECT_EQ(ShownIds(set), FreshSearch(whole, load.records, QStringLiteral("pie")));
}

// Cell texts: the body, the author's names, the partner's display name, the date; empty without a cached contact.
TEST(MessageSet, CellTexts) {
    LoadResult load = MakeLoad(0);
    load.records = {
        {QStringLiteral("hello"), 1500000000, 1, 0, 5},
        {QStringLiteral("x"), -1, 2, 7, -1},
        {QString(), 0, 3, -1, 2},
    };
    MessageSet set;
    set.Replace(std::move(load));
    const QString expected[3][5] = {
        {QStringLiteral("hello"), QStringLiteral("anna"), QStringLiteral("Anna B"), QStringLiteral("Dora"),
         FormatMessageDate(1500000000)},
        {QStringLiteral("x"), QString(), QString(), QString(), QStringLiteral("Invalid DateTime")},
        {QString(), QString(), QString(), QString(), FormatMessageDate(0)},
    };
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column <= 5; ++column)
            EXPECT_EQ(set.CellText(row, column), column < 5 ? expected[row][column] : QString()) << row << column;
    EXPECT_EQ(set.Contact(-1), nullptr);
    EXPECT_EQ(set.Contact(7), nullptr);
    ASSERT_NE(set.Contact(1), nullptr);
    EXPECT_EQ(set.Contact(1)->name, QStringLiteral("Bob"));
    EXPECT_EQ(set.ContactIndex().value(QStringLiteral("Bob")), 1);
    EXPECT_EQ(set.ContactsCache().size(), 4u);
}
