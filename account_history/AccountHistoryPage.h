#pragma once

#include "account_history/Records.h"
#include "controls/ProgressWindow.h"
#include "platform/JobRunner.h"
#include "store/Database.h"
#include "store/Dates.h"

#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

    // Runs discovery; true (the page is usable either way).
    bool Initialize();

    std::vector<AccountRecord> accountRecords;
    std::vector<ContactRecord> contactRecords;
    int historyChanged = 0;
    bool mouseSeen = false;

    // Account list selection, -1 for none.
    int SelectedAccount() const;
    // Contact list selection, -1 for none.
    int SelectedContact() const;
    // Radio button "Between".
    bool IsBetweenChecked() const;
    // Date fields 1048 and 1049: the local date chosen plus the field's time of day.
    QDateTime RangeStart() const;
    QDateTime RangeEnd() const;

    // Handlers.
    void DiscoverProfiles();
    // authorsOfDb, when given, holds every author of db; names outside it are not looked for.
    void LookUpDisplayNames(Database& db, const QSet<QString>* authorsOfDb = nullptr);
    void OnAccountChange();
    void OnDeleteHistory();
    // Reads the chosen file first (ReadDatabaseChoice); the page changes only when the whole file was read, and
    // the user is told when it could not be.
    void OnBrowse();
    void OnAllRecords();
    void OnBetween();
    void OnHomepage();
    void OnPageMouseMove();

    // Long work (counting and deleting a history) runs as a job off the interface thread.
    bool IsBusy() const { return jobs.Running(); }
    JobRunner& Jobs() { return jobs; }
    ProgressWindow* Progress() const { return progress; }
    // Stops the job (a deletion rolls back) and waits for it: the window is closing. With withinMs, waits that long
    // at most; false when the job is still at work then (a long rollback).
    bool StopWork(int withinMs = -1);
    // Waits until no job runs, handling its completion; false after timeoutMs.
    bool WaitIdle(int timeoutMs = 600000);
    // How long a deletion waits for a database another program holds.
    void SetBusyTimeout(int ms) { busyTimeoutMs = ms; }

    // The page's form, for tests and the main window (controls named by role).
    Ui::AccountHistoryPage& Form() { return *ui; }

    // What the date fields hold besides the chosen date: the local time at which the page was created.
    QTime FieldTimeOfDay() const { return createdAt.time(); }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Range {
        qint32 lowBound = 0;
        qint32 highBound = 0;
    };
    // Both exclusive bounds of the "Between" choice; false when a chosen date cannot be converted.
    bool ComputeDeletionRange(Range& range) const;
    // One discovered profile; false (and nothing added) when its database cannot be read.
    bool AddProfile(const QString& dataFolder, const QString& folderName, const QString& databasePath);
    void SetUpControls();
    void WireHandlers();
    // When the work fails (it threw: out of memory, say), finished is not called; the user is told failedWords
    // with the reason as %1. No job starts once the window is closing.
    bool StartJob(const QString& description, std::function<void(JobContext&)> work,
                  std::function<void(bool stopped)> finished, const QString& failedWords);
    void EnableControls(bool enable);
    void ShowDatabaseChoice(DatabaseChoiceResult&& read);
    void RunHistoryDeletion(const QString& path, const QString& name, const std::optional<DateRange>& bounds,
                            bool between, const QString& what, qint64 counted);

    Prompts& prompts;
    std::unique_ptr<Ui::AccountHistoryPage> ui;
    QString homepageAddress;
    QDateTime createdAt;
    JobRunner jobs;
    // Owned by the window the page sits in; deleted with the page, before the runner it shows.
    QPointer<ProgressWindow> progress;
    int busyTimeoutMs = Database::kDefaultBusyTimeoutMs;
    bool stopping = false;
};
