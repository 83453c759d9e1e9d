#pragma once

#include "single_entries/MessageData.h"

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
class MessageSet {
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
    // result on the interface thread. Apply returns false, changing nothing, when the set changed in between.
    struct SortJob {
        RecordsPtr records;
        ContactsPtr contacts;
        std::vector<int> rows; // positions, in shown order; sorted in place by Sort
        int column = -1;
        bool descending = false;
        bool filtered = false;
        unsigned generation = 0;
    };
    SortJob PrepareSort(int column, bool descending) const;
    // Stable; stops early (leaving rows in any order) once *stop turns true.
    static void Sort(SortJob& job, const std::atomic<bool>* stop = nullptr);
    bool ApplySort(SortJob&& job);
    // All three on the calling thread.
    void SortNow(int column, bool descending);

    // Searching, the same way. An empty text shows the whole list. A non-empty text shows the messages whose body
    // contains it (case-insensitively, as ContainsNoCase), in the order of the whole list; any sort of an earlier
    // result is dropped. Selected messages that stay shown stay selected.
    struct SearchJob {
        RecordsPtr records;
        std::vector<int> order; // the whole list's order
        QString text;
        std::vector<int> found; // filled by Search
        unsigned generation = 0;
    };
    SearchJob PrepareSearch(const QString& text) const;
    static void Search(SearchJob& job, const std::atomic<bool>* stop = nullptr);
    bool ApplySearch(SearchJob&& job);
    // All three on the calling thread; returns the number of rows shown.
    int SearchNow(const QString& text);
    const QString& SearchText() const { return searchText; }

    // Selection, by message.
    void SelectRows(int first, int last, bool selected); // rows first..last inclusive
    void SelectAll(bool selected);                       // every shown row
    bool IsRowSelected(int row) const;
    int SelectedCount() const { return selectedCount; }
    // Shown rows of the selected messages, ascending, and the same as inclusive ranges (for the list's highlight).
    std::vector<int> SelectedRows() const;
    std::vector<std::pair<int, int>> SelectedRanges() const;

    // Messages that a button press works on, taken before anything can change what a row shows.
    struct Chosen {
        std::vector<int> positions; // in records, in the order taken
        std::vector<qint64> ids;
        unsigned generation = 0;
    };
    Chosen ChooseSelected() const; // the selected messages in shown order
    Chosen ChooseAll() const;      // every shown row in shown order
    Chosen ChooseRows(const std::vector<int>& rows) const;

    // Removes chosen messages. With the generation of the chosen messages unchanged their positions are used;
    // otherwise the messages are found by id. The whole list keeps its order; a search result is recomputed as a
    // search for the same text would give it (the order of the whole list, no sort); the selection loses the
    // removed messages. Returns the number of records removed.
    int Remove(const Chosen& chosen);

private:
    void Advance() { ++generation; }

    std::shared_ptr<Records> records;
    std::shared_ptr<ContactCache> contacts;
    ContactIndexByName contactIndexByName;
    std::vector<int> order;
    std::vector<int> found;
    bool filtered = false;
    QString searchText;
    int sortColumn = -1;
    bool sortDescending = false;
    std::vector<uint8_t> selected; // by position
    int selectedCount = 0;
    unsigned generation = 0;
};
