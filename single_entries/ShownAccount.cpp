/*
 * Compares the account page's choice with the last one taken and, when they differ, remembers the
 * new one and fills the snapshot for its load. Forget() and ExportCleaned() change what the next
 * Take() compares with.
 */
#include "single_entries/ShownAccount.h"

#include "account_history/AccountHistoryPage.h"
#include "store/Dates.h"

#include <optional>
#include <utility>

ShownAccount::Choice ShownAccount::Take(AccountHistoryPage& page, LoadSnapshot& snapshot) {
    const int selected = page.SelectedAccount();
    if (selected < 0 || selected >= int(page.Accounts().size()))
        return Choice::None;
    const AccountRecord& account = page.Accounts()[size_t(selected)];

    const bool between = page.IsBetweenChecked();
    std::optional<qint64> from;
    std::optional<qint64> to;
    std::optional<DateRange> bounds;
    if (between) {
        const QDateTime start = page.RangeStart();
        const QDateTime end = page.RangeEnd();
        from = ToSeconds(start);
        to = ToSeconds(end);
        bounds = RangeBounds(start, end);
        // Nothing has been stored yet, so the previous choice stays remembered until Forget().
        if (!from || !to || !bounds)
            return Choice::UnusableDates;
    }

    // The remembered dates count only when both loads use a range; after an unfiltered load they
    // may be left from an earlier one.
    const bool sameRange = between ? (lastLoadFiltered && *from == lastFrom && *to == lastTo) : !lastLoadFiltered;
    if (account.databasePath == databasePath && account.accountName == accountName &&
        account.chatExport == chatExport && page.HistoryGeneration() == shownHistoryGeneration && sameRange)
        return Choice::Unchanged;

    // From here the choice counts as shown, though its load has not run: without Forget() after a
    // failed load, the same choice would be Unchanged.
    shownHistoryGeneration = page.HistoryGeneration();
    databasePath = account.databasePath;
    // The load lets go of the export shown before, off the interface thread.
    snapshot.previousExport = std::exchange(chatExport, account.chatExport);
    accountName = account.accountName;
    accountIndex = account.listIndex;
    snapshot.databasePath = databasePath;
    snapshot.chatExport = chatExport;
    snapshot.accountName = accountName;
    snapshot.accountIndex = accountIndex;
    snapshot.useRange = between;
    lastLoadFiltered = between;
    if (between) {
        lastFrom = *from;
        lastTo = *to;
        snapshot.startBound = bounds->low;
        snapshot.endBound = bounds->high;
    }
    snapshot.contacts = page.Contacts();
    return Choice::Changed;
}

// The range and generation stay; an account with a path or name still differs from the cleared
// fields.
void ShownAccount::Forget() {
    databasePath.clear();
    chatExport.reset();
    accountName.clear();
    accountIndex = -1;
}

void ShownAccount::ExportCleaned(const std::shared_ptr<const ChatExport>& before,
                                 std::shared_ptr<const ChatExport> after) {
    // Compares pointers, not contents: an export taken in the meantime is kept.
    if (chatExport == before)
        chatExport = std::move(after);
}
