// Removing chosen messages from a message set: by position, or by id once the positions went stale.
#include "tests/single_entries/MessageSetFixture.h"

#include <thread>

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

// A job reading the records keeps them as they were while the set removes messages, also with the job running.
TEST(MessageSet, RemovalLeavesRecordsAJobHolds) {
    MessageSet set;
    set.Replace(MakeLoad(60000, 4));
    MessageSet::SortJob job = set.PrepareSort(0, false);
    const std::vector<MessageData> held = *job.records;
    std::thread sorting([&] { MessageSet::Sort(job); });
    EXPECT_EQ(set.Remove(set.ChooseRows({0, 5, 6})), 3);
    EXPECT_EQ(set.Record(0).id, 1001);
    sorting.join();
    ASSERT_EQ(job.records->size(), held.size());
    for (size_t i = 0; i < held.size(); ++i)
        ASSERT_EQ((*job.records)[i].id, held[i].id);
    EXPECT_TRUE(job.done);
    EXPECT_FALSE(set.ApplySort(std::move(job))) << "the set changed meanwhile";
}

// The steps apart, as the deletion runs them: built off the interface thread, taken only while the set is as it was.
TEST(MessageSet, RemovalBuiltApartIsTakenOnlyUnchanged) {
    MessageSet set;
    set.Replace(MakeLoad(10, 4));
    set.SelectRows(2, 3, true);
    set.SetCurrentRow(3);
    auto chosen = std::make_shared<const MessageSet::Chosen>(set.ChooseRows({2, 7}));
    MessageSet::RemovalJob removal = set.PrepareRemoval(chosen);
    std::thread building([&] { MessageSet::ComputeRemoval(removal); });
    building.join();
    EXPECT_EQ(set.Count(), 10) << "nothing changes before Apply";
    ASSERT_TRUE(set.ApplyRemoval(removal));
    EXPECT_EQ(set.Count(), 8);
    EXPECT_EQ(removal.records->size(), 10u) << "the old records are left with the job";
    EXPECT_EQ(set.SelectedCount(), 1);
    EXPECT_EQ(set.CurrentRow(), 2) << "the current message moved up with its row";
    EXPECT_EQ(set.RecordOfRow(2).id, 1003);

    MessageSet::RemovalJob stale = set.PrepareRemoval(chosen);
    MessageSet::ComputeRemoval(stale);
    set.SortNow(0, true);
    EXPECT_FALSE(set.ApplyRemoval(stale)) << "the set changed in between";
    EXPECT_EQ(set.Count(), 8);
}
