#pragma once

#include "controls/RowSelection.h"
#include "single_entries/MessageData.h"

#include <QLocale>
#include <QString>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

struct LoadResult;

// The loaded messages of the Single Entries page and everything derived from them: the order of the whole list,
// the rows a search shows, the sort, the selection and the generation. Qt Core only; lives on the interface thread.
//
// Records never move once loaded, except when messages are removed: a position in the records names the same
// message until the next removal or load. The list's rows are positions: `order` for the whole list (load order, or
// the order of the last sort of the whole list), the found positions while a search result is shown.
//
// The selection is kept by message, not by row: sorting and searching move selected messages to other rows and they
// stay selected; a message that leaves the shown rows (a search hides it, it is removed) leaves the selection.
//
// The generation advances on every change of the records or of what a row shows (load, removal, sort, search), so
// messages chosen before such a change can be recognised as stale.
//
// The selection is the list's one store of it: the list draws and changes it here, by row.
class MessageSet : public RowSelection {
public:
    using Records = std::vector<MessageData>;
    using RecordsPtr = std::shared_ptr<const Records>;
    using ContactsPtr = std::shared_ptr<const ContactCache>;

    MessageSet();

    // Takes the records and contact cache of a finished load: the whole list in load order, no search, no sort, no
    // selection.
    void Replace(LoadResult&& result);
    // No messages (a load starts or fails).
    void Clear();
    // The records, for a load to free them off the interface thread; the set is empty afterwards.
    RecordsPtr TakeRecords();

    // What is shown.
    int Count() const;    // records loaded
    int RowCount() const; // rows the list shows
    bool Filtered() const { return filtered; }
    unsigned Generation() const { return generation; }
    const MessageData& RecordOfRow(int row) const;
    int PositionOfRow(int row) const;
    const MessageData& Record(int position) const;
    // The text of a cell: 0 body, 1 author's name, 2 author's display name, 3 partner's display name, 4 date text.
    QString CellText(int row, int column) const;
    const ContactData* Contact(qint32 index) const; // null for -1 or an index not in the cache
    const ContactCache& ContactsCache() const { return *contacts; }
    const ContactIndexByName& ContactIndex() const { return contactIndexByName; }
    // Shared, for a job that reads the messages while the set stays usable.
    RecordsPtr SharedRecords() const { return records; }
    ContactsPtr SharedContacts() const { return contacts; }

    // Sort state of the shown rows: column -1 for none.
    int SortColumn() const { return sortColumn; }
    bool SortDescending() const { return sortDescending; }

    // Sorting, also off the interface thread: Prepare copies what the sort reads, Sort runs anywhere, Apply takes the
    // result on the interface thread. Apply returns false, changing nothing, when the set changed in between, when the
    // sort did not finish (it was stopped, or never ran) and for a column outside 0 to 4.
    struct SortJob {
        RecordsPtr records;
        ContactsPtr contacts;
        std::vector<int> rows; // positions, in shown order; sorted in place by Sort
        int column = -1;
        bool descending = false;
        bool filtered = false;
        unsigned generation = 0;
        QLocale locale;    // the collation locale, taken on the interface thread
        bool done = false; // set by Sort when it finished
    };
    SortJob PrepareSort(int column, bool descending) const;
    // Stable; stops early, within a few milliseconds, once *stop turns true (rows then stay as they were and done
    // false).
    static void Sort(SortJob& job, const std::atomic<bool>* stop = nullptr);
    bool ApplySort(SortJob&& job);
    // All three on the calling thread.
    void SortNow(int column, bool descending);

    // Searching, the same way. An empty text shows the whole list. A non-empty text shows the messages whose body
    // contains it (case-insensitively, as ContainsNoCase), in the order of the whole list; any sort of an earlier
    // result is dropped. Selected messages that stay shown stay selected. Apply returns false, changing nothing, when
    // the set changed in between or the search did not finish.
    struct SearchJob {
        RecordsPtr records;
        std::vector<int> order; // the whole list's order (left empty for an empty text)
        QString text;
        std::vector<int> found; // filled by Search
        unsigned generation = 0;
        bool done = false; // set by Search when it finished; a stopped search leaves found empty
    };
    SearchJob PrepareSearch(const QString& text) const;
    static void Search(SearchJob& job, const std::atomic<bool>* stop = nullptr);
    bool ApplySearch(SearchJob&& job);
    // All three on the calling thread; returns the number of rows shown.
    int SearchNow(const QString& text);
    const QString& SearchText() const { return searchText; }

    // Selection, by message.
    void SelectRows(int first, int last, bool selected) override; // rows first..last inclusive, cut to the shown rows
    void SelectAll(bool selected) override;                       // every shown row
    bool IsRowSelected(int row) const override;
    int NextSelectedRow(int after) const override;
    int SelectedCount() const { return selectedCount; }
    // The list's current row (the focus, where Shift selection starts), kept by message like the selection: the
    // row it is shown in now, -1 for none or while it is not shown. A removed message leaves it unset.
    void SetCurrentRow(int row) override;
    int CurrentRow() const override;

    // Messages that a button press works on, taken before anything can change what a row shows.
    struct Chosen {
        std::vector<int> positions; // in records, in the order taken
        std::vector<qint64> ids;    // read by ReadIds (ChooseRows reads them at once)
        size_t withoutId = 0;       // chosen messages without a usable id
        unsigned generation = 0;
    };
    // The selected messages in shown order, without their ids: a million of them are megabytes of memory first
    // written, which a deletion's job does with ReadIds, off the interface thread.
    Chosen ChooseSelected() const;
    // Fills the ids of chosen from the records it was chosen from.
    static void ReadIds(const Records& records, Chosen& chosen);
    // Every shown row in shown order, positions only: for reading them (an export), never for deleting.
    Chosen ChooseAllToRead() const;
    Chosen ChooseRows(const std::vector<int>& rows) const; // with ids; rows that are not shown are left out

    // Removes chosen messages. With the generation of the chosen messages unchanged their positions are used;
    // otherwise the messages are found by id (records without a usable id never match), and then every record with
    // a chosen id goes (a message deleted by id is gone under each record that shows it). The whole list keeps its
    // order and its sort; a search result is recomputed as a search for the same text would give it (the order of
    // the whole list, no sort); the selection loses the removed messages. When nothing is removed nothing changes,
    // not even the generation. A job holding the records keeps them as they were: the set takes new ones.
    //
    // Like sorting it runs in three steps, so that a million records are copied off the interface thread: Prepare
    // shares the records, Compute finds the removed ones and builds the kept records anywhere, Apply takes them on
    // the interface thread and changes the rows and the selection in place; it returns false, changing nothing,
    // when the set changed in between or Compute did not run. After Apply the job holds what the set let go of (the
    // old records), to be freed off the interface thread.
    struct RemovalJob {
        RecordsPtr records;
        std::shared_ptr<const Chosen> chosen;
        bool byPosition = false; // the chosen positions still name the messages
        unsigned generation = 0;
        // Filled by Compute.
        size_t removedCount = 0;
        std::shared_ptr<Records> remaining;
        std::vector<int> newPosition; // every old position's new one, -1 for a removed record
        bool done = false;
    };
    RemovalJob PrepareRemoval(std::shared_ptr<const Chosen> chosen) const;
    static void ComputeRemoval(RemovalJob& job);
    bool ApplyRemoval(RemovalJob& job);
    // All three on the calling thread; returns the number of records removed.
    int Remove(const Chosen& chosen);

private:
    void Advance() { ++generation; }
    void AddChosen(Chosen& chosen, int position) const;
    // The whole list in load order (loadOrder: one a load made, used when it is 0, 1, 2, …), no search, no sort,
    // no selection.
    void ResetRows(std::vector<int>* loadOrder = nullptr);

    std::shared_ptr<Records> records;
    std::shared_ptr<ContactCache> contacts;
    ContactIndexByName contactIndexByName;
    std::vector<int> order;
    std::vector<int> found;
    bool filtered = false;
    QString searchText;
    int sortColumn = -1;
    bool sortDescending = false;
    std::vector<bool> selected; // by position: a bit each, the list's only memory per message beside its order
    int selectedCount = 0;
    int currentPosition = -1;
    unsigned generation = 0;
};
