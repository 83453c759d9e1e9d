// The selection and the current row of a message set follow their messages through sorts and searches.
#include "tests/single_entries/MessageSetFixture.h"

#include "tests/search_sort/SortSearchForTests.h"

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
    EXPECT_EQ(set.NextSelectedRow(-1), -1);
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
