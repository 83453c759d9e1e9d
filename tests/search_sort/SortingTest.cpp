/*
 * Checks the sort against a slow but plain one. MakeFixture builds seeded random records and
 * contacts, Reference sorts a copy of them with std::stable_sort and a QCollator, and
 * ExpectSameKeys compares the two results. Records with equal keys may come out in different
 * orders, so the comparison is by key, with a separate check that no record was lost or doubled.
 * Further tests cover missing authors, letter case, partly filled views and columns that do not
 * exist.
 */
#include "tests/search_sort/SortSearchForTests.h"

#include <QCollator>
#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace {

struct Fixture {
    std::vector<MessageData> records; // id = original position
    ContactCache contacts;
};

// The same count and seed give the same records in every run, because all choices come from one
// std::mt19937 through plain remainders. An added, removed or moved call to random() changes all
// the data drawn after it.
Fixture MakeFixture(int count, unsigned seed) {
    Fixture f;
    // Several names differ only in case or accents, and positions 2 and 7 have an empty display
    // name and an empty name. Those empty keys must be told apart from a contact that is missing
    // altogether.
    const std::pair<int, ContactData> contacts[] = {
        {0, {0, QStringLiteral("anna"), QStringLiteral("Anna B")}},
        {1, {0, QStringLiteral("Anna"), QStringLiteral("anna b")}},
        {2, {0, QStringLiteral("bob"), QString()}},
        {3, {0, QStringLiteral("Bob"), QStringLiteral("Bob")}},
        {4, {1, QStringLiteral("zo\u00eb"), QStringLiteral("\u00c4rger")}},
        {5, {1, QStringLiteral("Zoe"), QStringLiteral("Zorro")}},
        {6, {1, QStringLiteral("\u00e9mile"), QStringLiteral("\u00c9mile")}},
        {7, {1, QString(), QStringLiteral("\u00f8rjan")}},
        {9, {1, QStringLiteral("\u674e"), QStringLiteral("Ost")}},
        {1000, {2, QStringLiteral("anna"), QStringLiteral("Anna C")}},
    };
    for (const auto& [position, contact] : contacts)
        f.contacts.emplace(position, contact);
    // Two of the twelve choices, -1 and 8, lead to no contact, so about one record in six has no
    // author entry.
    const int positions[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8 /* not cached */, 9, 1000};
    const QString words[] = {QStringLiteral("apple"),
                             QStringLiteral("Apple"),
                             QStringLiteral("APPLE"),
                             QStringLiteral("b\u00e4r"),
                             QStringLiteral("Bar"),
                             QStringLiteral("zebra"),
                             QStringLiteral("\u00c4rger"),
                             QStringLiteral("ost"),
                             QStringLiteral("\u00d6st"),
                             QStringLiteral("&lt;b&gt;"),
                             QStringLiteral("10"),
                             QStringLiteral("9"),
                             QStringLiteral("\U0001F600 x"),
                             QStringLiteral("stra\u00dfe"),
                             QStringLiteral("i\u0307"),
                             QStringLiteral("\u0130"),
                             QStringLiteral("-")};
    const QString longPrefix = QStringLiteral("The quick brown fox jumps over ");
    std::mt19937 random(seed);
    const int32_t stamps[] = {INT_MIN, -1, 0, 1, INT_MAX};
    for (int i = 0; i < count; ++i) {
        MessageData r;
        r.id = i;
        const int n = 1 + int(random() % 4);
        if (random() % 4 == 0)
            r.body = longPrefix; // long shared starts need more than the first key bytes
        for (int w = 0; w < n; ++w)
            r.body += (w ? QStringLiteral(" ") : QString()) + words[random() % std::size(words)];
        // About one record in eight gets a time from the ends of the range or around 0. With
        // INT_MIN next to INT_MAX, a comparison by subtraction would overflow and give a wrong
        // order.
        r.timestamp = random() % 8 == 0 ? stamps[random() % std::size(stamps)] : int32_t(random() % 2000000);
        r.authorContact = positions[random() % std::size(positions)];
        r.partnerContact = random() % 3 == 0 ? -1 : positions[random() % std::size(positions)];
        f.records.push_back(r);
    }
    return f;
}

// The column's key as the list shows it; nullopt for a record without an author entry in columns 1 and 2.
std::optional<QString> TextKey(const MessageData& r, const ContactCache& contacts, int column) {
    if (column == 0)
        return r.body;
    const auto it = contacts.find(column == 3 ? r.partnerContact : r.authorContact);
    // The position -1 means no contact, even if the cache had an entry under that key.
    const bool present = it != contacts.end() && (column == 3 ? r.partnerContact : r.authorContact) != -1;
    // A missing partner gives an empty key, equal to that of a partner without a display name.
    // Such records therefore sort among the others and change ends with the direction, unlike
    // those without an author.
    if (column == 3)
        return present ? it->second.displayName : QString();
    if (!present)
        return std::nullopt;
    return column == 1 ? it->second.name : it->second.displayName;
}

// Keeps only a reference to the contacts, so they must outlive it.
struct Reference {
    const ContactCache& contacts;
    int column;
    bool descending;
    QCollator collator;

    Reference(const ContactCache& c, int col, bool desc, const QLocale& locale)
        : contacts(c), column(col), descending(desc), collator(locale) {
        // Only the message text is compared without regard to case; for names, anna and Anna are
        // different keys.
        collator.setCaseSensitivity(col == 0 ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
    // -1, 0, 1 in the sorted order; records without an author entry after all others.
    int Order(const MessageData& a, const MessageData& b) {
        // Times are compared as numbers with < and >, so no difference is formed that could
        // overflow, and the collator plays no part.
        if (column == 4) {
            const int c = a.timestamp < b.timestamp ? -1 : (a.timestamp > b.timestamp ? 1 : 0);
            return descending ? -c : c;
        }
        const auto ka = TextKey(a, contacts, column), kb = TextKey(b, contacts, column);
        // This comes before the direction is applied, which is what keeps missing authors last
        // both ways. Two missing ones count as equal; if only a has a key, the result is -1 and a
        // goes first.
        if (!ka || !kb)
            return ka ? -1 : (kb ? 1 : 0);
        const int c = collator.compare(*ka, *kb);
        return descending ? -c : c;
    }
    // Works on its own copy, so the caller's records keep their order; records with equal keys
    // stay in the order they came in.
    std::vector<MessageData> Sorted(std::vector<MessageData> records) {
        std::stable_sort(records.begin(), records.end(),
                         [&](const MessageData& a, const MessageData& b) { return Order(a, b) < 0; });
        return records;
    }
};

// Equal as key sequences, and a permutation of the input.
void ExpectSameKeys(const std::vector<MessageData>& got, const std::vector<MessageData>& expected, Reference& ref,
                    const std::string& what) {
    ASSERT_EQ(got.size(), expected.size()) << what;
    std::vector<int> ids;
    for (size_t i = 0; i < got.size(); ++i) {
        // An Order of 0 means equal keys, or no author entry on either side. The ids may differ
        // here, since apple and APPLE can change places.
        ASSERT_EQ(ref.Order(got[i], expected[i]), 0)
            << what << " at " << i << ": " << got[i].body.toStdString() << " / " << expected[i].body.toStdString();
        ids.push_back(got[i].id);
    }
    // Needs input whose ids are 0 to n - 1, as MakeFixture gives them. With record 2 lost and 1
    // doubled, the sorted ids would be 0, 1, 1 and the check would fail at index 2.
    std::sort(ids.begin(), ids.end());
    for (size_t i = 0; i < ids.size(); ++i)
        ASSERT_EQ(ids[i], int(i)) << what << ": not a permutation";
}

std::vector<QLocale> Locales() {
    return {SortLocale(), QLocale(QLocale::C), QLocale(QLocale::German, QLocale::Germany),
            QLocale(QLocale::Swedish, QLocale::Sweden), QLocale(QLocale::Turkish, QLocale::Turkey)};
}

std::string Name(const QLocale& locale, int column, bool descending) {
    return locale.name().toStdString() + " column " + std::to_string(column) + (descending ? " desc" : " asc");
}

} // namespace

// Runs 5 locales, 5 columns and 2 directions, 50 sorts to compare with the reference.
TEST(Sorting, EveryColumnBothWaysMatchesTheCollator) {
    const Fixture f = MakeFixture(3000, 11);
    for (const QLocale& locale : Locales()) {
        for (int column = 0; column <= 4; ++column) {
            for (bool descending : {false, true}) {
                Reference ref(f.contacts, column, descending, locale);
                const std::vector<MessageData> expected = ref.Sorted(f.records);
                std::vector<MessageData> records = f.records;
                SortRecords(records, f.contacts, column, descending, locale);
                ExpectSameKeys(records, expected, ref, Name(locale, column, descending));

                // The order of equal keys is left open, but it has to be repeatable: a second sort
                // of the same input must give the same ids, place by place.
                std::vector<MessageData> again = f.records;
                SortRecords(again, f.contacts, column, descending, locale);
                for (size_t i = 0; i < again.size(); ++i)
                    ASSERT_EQ(again[i].id, records[i].id) << "same input, same order";
            }
        }
    }
}

// Uses 60000 records instead of 3000 and only the message text. However the work is divided, the
// keys must come out as in the reference's single sort.
TEST(Sorting, LargeMessageTextSortOnTwoCores) {
    const Fixture f = MakeFixture(60000, 5);
    for (const QLocale& locale : {QLocale(QLocale::C), QLocale(QLocale::German, QLocale::Germany)}) {
        for (bool descending : {false, true}) {
            Reference ref(f.contacts, 0, descending, locale);
            std::vector<MessageData> records = f.records;
            SortRecords(records, f.contacts, 0, descending, locale);
            ExpectSameKeys(records, ref.Sorted(f.records), ref, Name(locale, 0, descending));
        }
    }
}

TEST(Sorting, RecordsWithoutAuthorGoLastBothWays) {
    const Fixture f = MakeFixture(500, 3);
    for (int column : {1, 2}) {
        for (bool descending : {false, true}) {
            std::vector<MessageData> records = f.records;
            SortRecords(records, f.contacts, column, descending);
            // Finds where the records without an author begin; from there to the end there may be
            // no other kind. A record with an author behind that point would mean that the missing
            // ones are not all last.
            const auto firstMissing = std::find_if(records.begin(), records.end(), [&](const MessageData& r) {
                return !TextKey(r, f.contacts, column).has_value();
            });
            // Without at least one missing author the check below would pass on an empty range and
            // prove nothing.
            ASSERT_NE(firstMissing, records.end());
            EXPECT_TRUE(std::all_of(firstMissing, records.end(), [&](const MessageData& r) {
                return !TextKey(r, f.contacts, column).has_value();
            })) << Name(SortLocale(), column, descending);
        }
    }
}

TEST(Sorting, MessageTextIgnoresCaseNamesDoNot) {
    ContactCache contacts;
    contacts.emplace(0, ContactData{0, QStringLiteral("anna"), QStringLiteral("x")});
    contacts.emplace(1, ContactData{0, QStringLiteral("Anna"), QStringLiteral("x")});
    std::vector<MessageData> records;
    const char16_t* bodies[] = {u"b", u"Apple", u"B", u"apple", u"APPLE", u"a"};
    // The authors alternate, 0 1 0 1 0 1, so the input changes author five times and an unsorted
    // result cannot pass the check for one change.
    for (int i = 0; i < 6; ++i)
        records.push_back(MessageData{QString::fromUtf16(bodies[i]), 0, i, i % 2, -1});
    for (const QLocale& locale : Locales()) {
        std::vector<MessageData> byText = records;
        SortRecords(byText, contacts, 0, false, locale);
        QStringList folded;
        // Lower-casing makes the three spellings of apple alike, so the expected list holds
        // whatever order they take among themselves.
        for (const MessageData& r : byText)
            folded << r.body.toLower();
        EXPECT_EQ(folded, QStringList({"a", "apple", "apple", "apple", "b", "b"})) << locale.name().toStdString();

        std::vector<MessageData> byName = records;
        SortRecords(byName, contacts, 1, false, locale);
        int changes = 0; // anna and Anna are different names: each forms one run
        // Three records of each author in two runs give one change. A sort that took the two names
        // as equal could leave them mixed, with more changes.
        for (size_t i = 1; i < byName.size(); ++i)
            changes += byName[i].authorContact != byName[i - 1].authorContact;
        EXPECT_EQ(changes, 1) << locale.name().toStdString();
    }
}

TEST(Sorting, FilteredViewSortsOnlyItsFirstEntries) {
    const Fixture f = MakeFixture(800, 9);
    // The filler -3 is no valid position, so it shows whether the sort wrote past count.
    std::vector<int> view(f.records.size(), -3);
    const int count = 300;
    for (int i = 0; i < count; ++i)
        view[size_t(i)] = (i * 7) % 800;
    for (int column = 0; column <= 4; ++column) {
        for (bool descending : {false, true}) {
            std::vector<int> sorted = view;
            SortView(sorted, count, f.records, f.contacts, column, descending);
            EXPECT_TRUE(std::all_of(sorted.begin() + count, sorted.end(), [](int v) { return v == -3; }));
            std::vector<MessageData> shown, expectedInput;
            for (int i = 0; i < count; ++i) {
                shown.push_back(f.records[size_t(sorted[size_t(i)])]);
                expectedInput.push_back(f.records[size_t(view[size_t(i)])]);
            }
            Reference ref(f.contacts, column, descending, SortLocale());
            const std::vector<MessageData> expected = ref.Sorted(expectedInput);
            ASSERT_EQ(shown.size(), expected.size());
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(ref.Order(shown[size_t(i)], expected[size_t(i)]), 0)
                    << Name(SortLocale(), column, descending);
            // Equal keys alone would not reveal one record shown twice in place of another with
            // the same key, so the positions themselves are compared as sets.
            std::vector<int> a(sorted.begin(), sorted.begin() + count), b(view.begin(), view.begin() + count);
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            EXPECT_EQ(a, b) << "the same records, reordered";
        }
    }
}

TEST(Sorting, ColumnOutsideTheTableChangesNothing) {
    const Fixture f = MakeFixture(50, 1);
    // Valid columns are 0 to 4; these lie just below, just above and far outside.
    for (int column : {-1, 5, 99}) {
        std::vector<MessageData> records = f.records;
        SortRecords(records, f.contacts, column, true);
        // The positions are deliberately out of order: with no column to sort by, they must stay
        // 5, 3, 1 and not be put in ascending order.
        std::vector<int> view = {5, 3, 1, -9};
        SortView(view, 3, records, f.contacts, column, false);
        EXPECT_EQ(view, (std::vector<int>{5, 3, 1, -9}));
        for (size_t i = 0; i < records.size(); ++i)
            EXPECT_EQ(records[i].id, int(i));
    }
}
