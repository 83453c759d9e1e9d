#pragma once

#include "account_history/HistoryDeletionFlow.h"
#include "account_history/Records.h"
#include "controls/PageWork.h"
#include "store/Database.h"

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

struct ChatExport;
class Prompts;
struct DatabaseChoiceResult;
class QKeyEvent;
class QMouseEvent;

namespace Ui {
class AccountHistoryPage;
}

// The Account History page: discovered accounts and their contacts, deletion of a contact's history, and the
// choice of another database file.
class AccountHistoryPage : public QWidget {
    Q_OBJECT
public:
    explicit AccountHistoryPage(Prompts& prompts, QWidget* parent = nullptr);
    ~AccountHistoryPage() override;

    // Lists the chat client's profiles and chooses the first; the page is usable whatever is found.
    void DiscoverAccounts();

    // Entry i of the account list is Accounts()[i]; Contacts() holds the contacts of every account.
    const std::vector<AccountRecord>& Accounts() const { return accounts; }
    const std::vector<ContactRecord>& Contacts() const { return contacts; }
    // Messages were removed from a chat export elsewhere: the account that held before holds after from now on.
    void ReplaceChatExport(const std::shared_ptr<const ChatExport>& before, std::shared_ptr<const ChatExport> after);
    // Grows with every deletion of a history: a page that shows the messages reloads them when it changed.
    quint64 HistoryGeneration() const { return historyGeneration; }
    // Whether the mouse has moved over the page yet.
    bool MouseSeen() const { return mouseSeen; }

    // Account list selection, -1 for none.
    int SelectedAccount() const;
    // Contact list selection, -1 for none.
    int SelectedContact() const;
    // Radio button "Between".
    bool IsBetweenChecked() const;
    // The "Between" start and end fields: the local date chosen plus the fields' time of day.
    QDateTime RangeStart() const;
    QDateTime RangeEnd() const;

    // Long work (reading a chosen file, counting and deleting a history) runs as a job off the interface thread.
    bool IsBusy() const { return jobs.Running(); }
    // Stops the job (a deletion rolls back) and waits for it: the window is closing. With withinMs, waits that long
    // at most; false when the job is still at work then (a long rollback).
    bool StopWork(int withinMs = -1) { return jobs.Stop(withinMs); }

public slots:
    // Fills the contact list with the chosen account's contacts, none of them chosen.
    void ListContacts();
    // Counts the chosen contact's history, asks, and deletes it.
    void DeleteChosenHistory();
    // Lets the user choose a database file. It is read first, off the interface thread; the page changes only when
    // the whole file was read, and the user is told when it could not be.
    void ChooseDatabaseFile();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend struct AccountHistoryPageAccess; // tests and the benchmark
    void SetUpControls();
    void ConnectControls();
    // Controls that change what a job works on are off while it runs.
    void EnableControls(bool enable);
    void ShowDatabaseChoice(DatabaseChoiceResult&& read);

private slots:
    // After a deletion: the history generation grows, and a contact whose whole history went leaves the list.
    void ForgetDeletedHistory(const HistoryChoice& choice);

private:
    Prompts& prompts;
    std::unique_ptr<Ui::AccountHistoryPage> ui;
    QString homepageAddress;
    QDateTime createdAt;
    std::vector<AccountRecord> accounts;
    std::vector<ContactRecord> contacts;
    quint64 historyGeneration = 0;
    bool mouseSeen = false;
    // How long a deletion waits for a database another program holds.
    int busyTimeoutMs = Database::kDefaultBusyTimeoutMs;
    PageWork jobs;
    HistoryDeletionFlow deletion;
};
