#pragma once

#include "single_entries/Loader.h"

#include <QString>

class AccountHistoryPage;

// The account the page shows and the choice (dates) it was loaded with: whether the account page's choice asks for
// a new load, and what that load reads.
class ShownAccount {
public:
    enum class Choice {
        None,          // no account chosen
        Unchanged,     // the shown messages are those of the choice
        UnusableDates, // the chosen dates cannot be loaded
        Changed        // taken as the shown choice; snapshot filled for its load
    };
    // Reads the account page's choice; a history deleted since the last load changes it too.
    Choice Take(AccountHistoryPage& page, LoadSnapshot& snapshot);
    // No account is shown.
    void Forget();
    const QString& DatabasePath() const { return databasePath; }
    const std::shared_ptr<const ChatExport>& ExportShown() const { return chatExport; }
    // Messages were removed from the shown chat export: the shown ones are still what it holds.
    void ExportCleaned(const std::shared_ptr<const ChatExport>& before, std::shared_ptr<const ChatExport> after);

private:
    QString databasePath;
    std::shared_ptr<const ChatExport> chatExport;
    QString accountName;
    int accountIndex = -1;
    // The account page's history generation the shown messages were loaded at.
    quint64 shownHistoryGeneration = 0;
    bool lastLoadFiltered = false;
    qint64 lastFrom = 0;
    qint64 lastTo = 0;
};
