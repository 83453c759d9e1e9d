// The rows a message set shows: sorts, searches, their jobs, the generation and the cell texts.
#include "tests/single_entries/MessageSetFixture.h"

#include "store/Dates.h"
#include "tests/search_sort/SortSearchForTests.h"

#include <chrono>
#include <functional>
#include <thread>

// Every change of the records or of what a row shows advances the generation; selecting and choosing do not.
TEST(MessageSet, GenerationAdvancesOnEveryChange) {
    // The cases capture this load by reference and copy it on each use, so a case that empties its
    // set leaves the load whole for the next one.
    const LoadResult load = MakeLoad(100, 2);
    struct Case {
        const char* name;
        std::function<void(MessageSet&)> change;
        // Where this is false, the shown positions must stay the same as well as the generation.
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
        {"choice", [](MessageSet& s) { s.ChooseAllToRead(), s.ChooseSelected(); }, false},
        {"sort by no column", [](MessageSet& s) { s.SortNow(5, false); }, false},
        {"removal of nothing",
         [](MessageSet& s) {
             // Both rows lie just outside the 100 shown ones, 0 to 99, so the choice comes out
             // empty and the removal has nothing to take.
             s.Remove(s.ChooseRows({-1, 100}));
         },
         false},
    };
    // A new set for each case keeps the search or sort of one from changing what the next starts
    // with.
    for (const Case& c : cases) {
        MessageSet set;
        set.Replace(LoadResult(load));
        // Read after Replace, since loading advances the generation too.
        const unsigned before = set.Generation();
        const std::vector<int> positions = ShownPositions(set);
        c.change(set);
        if (c.advances) {
            // The check asks for greater, not for one more, because a case may make several
            // changes: "sort of a result" searches and then sorts.
            EXPECT_GT(set.Generation(), before) << c.name;
        } else {
            EXPECT_EQ(set.Generation(), before) << c.name;
            EXPECT_EQ(ShownPositions(set), positions) << c.name;
        }
    }
    // Taking the records out of a filtered set must end the search as well, or rows of the old
    // result would point at records that are gone.
    MessageSet set;
    set.Replace(LoadResult(load));
    set.SearchNow(QStringLiteral("a"));
    set.TakeRecords();
    EXPECT_EQ(set.Count(), 0);
    EXPECT_EQ(set.RowCount(), 0);
    EXPECT_FALSE(set.Filtered());
}

// Prepare, a run on another thread and Apply give what the immediate calls give; a job the set has moved past, or
// one that did not finish, changes nothing.
TEST(MessageSet, JobsEqualTheImmediateCallsAndStaleOnesChangeNothing) {
    const LoadResult load = MakeLoad(500, 9);
    for (const bool filtered : {false, true}) {
        for (int column = 0; column <= 4; ++column) {
            for (const bool descending : {false, true}) {
                // Both sets get the same load and the same steps, so positions and generations can
                // be compared directly; they differ in how the sort and the search are run.
                MessageSet now, later;
                now.Replace(LoadResult(load));
                later.Replace(LoadResult(load));
                if (filtered) {
                    now.SearchNow(QStringLiteral("b"));
                    later.SearchNow(QStringLiteral("b"));
                }
                now.SortNow(column, descending);
                MessageSet::SortJob job = later.PrepareSort(column, descending);
                // Joined at once: the thread shows that Sort works from the job alone, without the
                // set, and the result is complete before it is applied.
                std::thread([&] { MessageSet::Sort(job); }).join();
                EXPECT_TRUE(later.ApplySort(std::move(job)));
                EXPECT_EQ(ShownPositions(later), ShownPositions(now)) << column << descending << filtered;
                // Preparing and applying together must advance the generation exactly as far as
                // the immediate call does.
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
    // Both jobs run to their end before the set changes, so being out of date is what makes them
    // fail below, not being unfinished.
    MessageSet::SortJob sort = set.PrepareSort(4, true);
    MessageSet::Sort(sort);
    MessageSet::SearchJob search = set.PrepareSearch(QStringLiteral("zebra"));
    MessageSet::Search(search);
    set.SortNow(1, false);
    const std::vector<int> positions = ShownPositions(set);
    const unsigned generation = set.Generation();
    EXPECT_FALSE(set.ApplySort(std::move(sort)));
    EXPECT_FALSE(set.ApplySearch(std::move(search)));
    // These two are prepared from the current state, so here the missing run is the reason for the
    // refusal.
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
    // Sorting by date first makes the whole list's order differ from the load order, so the search
    // at the end can't pass by returning matches in load order.
    set.SortNow(4, false);
    const std::vector<qint64> whole = ShownIds(set);
    // Set before any job starts, which makes the outcome certain: no sort or search may finish.
    std::atomic<bool> stop{true};
    for (int column = 0; column <= 4; ++column) {
        MessageSet::SortJob job = set.PrepareSort(column, true);
        const std::vector<int> rows = job.rows;
        MessageSet::Sort(job, &stop);
        EXPECT_FALSE(job.done) << column;
        // A stopped sort hands back the rows as they were prepared, not half sorted.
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
    // How far the sort gets in this time depends on the machine, so both outcomes are accepted
    // below.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    stop = true;
    sorting.join();
    // Read after the join, as the sorting thread writes both done and rows.
    if (job.done) {
        std::vector<int> expected = rows;
        SortView(expected, int(expected.size()), load.records, load.contactsByIndex, 0, true, SortLocale());
        EXPECT_EQ(job.rows, expected);
    } else {
        EXPECT_EQ(job.rows, rows);
    }

    // No job above was applied, so the set still has the order saved in whole. The different case
    // of the two texts also checks that case is ignored.
    EXPECT_EQ(set.SearchNow(QStringLiteral("PIE")),
              int(FreshSearch(whole, load.records, QStringLiteral("pie")).size()));
    EXPECT_EQ(ShownIds(set), FreshSearch(whole, load.records, QStringLiteral("pie")));
}

// Cell texts: the body, the author's names, the partner's display name, the date; empty without a cached contact.
TEST(MessageSet, CellTexts) {
    // A load of no messages still brings the contacts 0, 1, 2 and 5, which the records below refer
    // to.
    LoadResult load = MakeLoad(0);
    // The last two numbers are the author's and the partner's contact. The first row has author 0
    // (anna, Anna B) and partner 5 (Dora). In the second, 7 is not cached and -1 is no contact. In
    // the third, partner 2 has a name, carl, but no display name, so its cell stays empty.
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
    // Column 5 is one past the last and must give an empty text.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column <= 5; ++column)
            EXPECT_EQ(set.CellText(row, column), column < 5 ? expected[row][column] : QString()) << row << column;
    EXPECT_EQ(set.Contact(-1), nullptr);
    EXPECT_EQ(set.Contact(7), nullptr);
    ASSERT_NE(set.Contact(1), nullptr);
    EXPECT_EQ(set.Contact(1)->name, QStringLiteral("Bob"));
    EXPECT_EQ(set.ContactIndex().value(QStringLiteral("Bob")), 1);
    // Still the four loaded contacts: asking for -1 and 7 added no entries.
    EXPECT_EQ(set.ContactsCache().size(), 4u);
}
