#pragma once

#include "account_history/AccountHistoryPage.h"
#include "platform/JobRunner.h"
#include "tests/support/WaitIdle.h"

#include <QTime>
#include <vector>

// What tests and the benchmark reach inside the Account History page: its form and job runner, and records set by
// hand as discovery would leave them.
struct AccountHistoryPageAccess {
    static Ui::AccountHistoryPage& Form(AccountHistoryPage& page) { return *page.ui; }
    static JobRunner& Jobs(AccountHistoryPage& page) { return page.jobs.Jobs(); }
    static ProgressWindow* Progress(const AccountHistoryPage& page) { return page.jobs.Progress(); }
    static void SetBusyTimeout(AccountHistoryPage& page, int ms) { page.busyTimeoutMs = ms; }
    static QTime FieldTimeOfDay(const AccountHistoryPage& page) { return page.createdAt.time(); }
    static std::vector<AccountRecord>& Accounts(AccountHistoryPage& page) { return page.accounts; }
    static std::vector<ContactRecord>& Contacts(AccountHistoryPage& page) { return page.contacts; }
    // As a deletion does: a page showing the messages reloads at its next hand-over.
    static void MarkHistoryChanged(AccountHistoryPage& page) { ++page.historyGeneration; }
};

// The page's form (controls named by role).
inline Ui::AccountHistoryPage& PageForm(AccountHistoryPage& page) {
    return AccountHistoryPageAccess::Form(page);
}
