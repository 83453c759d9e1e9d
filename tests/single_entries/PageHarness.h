#pragma once

#include "account_history/AccountHistoryPage.h"
#include "controls/MessageListView.h"
#include "platform/Prompts.h"
#include "single_entries/Loader.h"
#include "single_entries/SingleEntriesPage.h"
#include "tests/support/AccountHistoryPageAccess.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitIdle.h"
#include "tools/FixtureDb.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// What tests set of the page that no user sets.
struct SingleEntriesPageTestAccess {
    // Sorts of more rows than this run as jobs.
    static void SetBackgroundRows(SingleEntriesPage& page, int rows) { page.backgroundRows = rows; }
};

// One Single Entries page with its Account History page, offscreen, answered by scripted prompts.
struct PageHarness {
    TempDir dir;
    ScriptedPrompts prompts;
    AccountHistoryPage accountPage{prompts};
    std::unique_ptr<SingleEntriesPage> page = std::make_unique<SingleEntriesPage>(prompts);

    PageHarness() { page->Initialize(); }

    template <class T> T* Child(const char* name) const {
        T* widget = page->findChild<T*>(QLatin1String(name));
        if (widget == nullptr)
            widget = accountPage.findChild<T*>(QLatin1String(name));
        return widget;
    }
    MessageListView* List() const { return page->List(); }
    QLineEdit* SearchBox() const { return Child<QLineEdit>("searchBox"); }
    QString Caption() const { return Child<QLabel>("countCaption")->text(); }
    QString CountText() const { return Child<QLabel>("countText")->text(); }
    QString SelectAllCaption() const { return Child<QPushButton>("selectAllButton")->text(); }
    QString Preview() const { return Child<QPlainTextEdit>("previewBox")->toPlainText(); }
    int Rows() const { return List()->RowCount(); }
    // The rows the list shows selected, ascending.
    std::vector<int> SelectedRows() const {
        std::vector<int> rows;
        for (int row = List()->NextSelected(-1); row >= 0; row = List()->NextSelected(row))
            rows.push_back(row);
        return rows;
    }

    // Accounts and contacts as discovery would leave them; account `selected` chosen in the account list.
    void SetAccounts(const std::vector<AccountRecord>& accounts, const std::vector<ContactRecord>& contacts,
                     int selected = 0) {
        AccountHistoryPageAccess::Accounts(accountPage) = accounts;
        AccountHistoryPageAccess::Contacts(accountPage) = contacts;
        QComboBox* list = Child<QComboBox>("accountList");
        list->clear();
        for (const AccountRecord& account : accounts)
            list->addItem(account.accountName);
        list->setCurrentIndex(selected);
    }
    void SelectAccount(int index) { Child<QComboBox>("accountList")->setCurrentIndex(index); }
    void SetBetween(bool between) {
        Child<QRadioButton>(between ? "betweenRadio" : "allRecordsRadio")->setChecked(true);
    }
    void SetRange(const QDate& start, const QDate& end) {
        Child<QDateTimeEdit>("rangeStartEdit")->setDate(start);
        Child<QDateTimeEdit>("rangeEndEdit")->setDate(end);
    }

    // The hand-over; true when it started a load. Returns once the load has been handed back.
    bool Show() {
        page->ShowAccount(&accountPage);
        const bool started = page->IsLoading();
        WaitLoaded();
        return started;
    }
    // Until no load and no job runs, their completions handled.
    bool WaitLoaded() { return WaitIdle(*page, 60000); }
    // Records and contacts handed to the page as a finished load hands them over.
    void Fill(std::vector<MessageData> records, ContactCache contacts = {}) {
        LoadResult result;
        result.records = std::move(records);
        result.contactsByIndex = std::move(contacts);
        page->TakeLoadResult(std::move(result));
    }

    QString Cell(int row, int column) const {
        CellRequest info;
        info.item = row;
        info.subItem = column;
        page->FillCell(info);
        return info.text;
    }
    QStringList ColumnTexts(int column) const {
        QStringList texts;
        for (int row = 0; row < Rows(); ++row)
            texts << Cell(row, column);
        return texts;
    }
    void Search(const QString& text) { SearchBox()->setText(text); }
    // Text typed whose search waits for a pause in typing (above the instant-search limit).
    void TypeDelayedSearch(const QString& text) {
        Search(text);
        page->WaitForTypingPause();
        ASSERT_TRUE(page->SearchPending());
    }
    // Exactly these rows selected, as clicks with Ctrl would leave them.
    void SelectRows(const std::vector<int>& rows) {
        QItemSelection selection;
        for (int row : rows)
            selection.select(List()->model()->index(row, 0), List()->model()->index(row, 4));
        List()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
    // A header click's sort, waited for when it runs as a job.
    void Sort(int column, bool descending) {
        page->SortByColumn(column, descending);
        WaitLoaded();
    }
    // Message boxes asked with the given caption.
    int MessagesWithCaption(const QString& caption) const {
        int count = 0;
        for (const ScriptedPrompts::Asked& asked : prompts.asked)
            count += asked.kind == ScriptedPrompts::Kind::Message && asked.caption == caption ? 1 : 0;
        return count;
    }
};

inline AccountRecord Account(const QString& path, const QString& name, int index = 0) {
    AccountRecord account;
    account.databasePath = path;
    account.accountName = name;
    account.listIndex = index;
    return account;
}

inline ContactRecord Contact(const QString& name, const QString& displayName, int accountIndex = 0) {
    ContactRecord contact;
    contact.name = name;
    contact.displayName = displayName;
    contact.accountIndex = accountIndex;
    return contact;
}

inline FixtureMessage Message(const QString& author, const QString& body, qint64 timestamp = 1500000000,
                              const QString& dialogPartner = QString(), const QString& chatname = QString()) {
    return {author, body, timestamp, dialogPartner, chatname};
}

// A page shown from a real database of `count` messages by alice; every second body holds "match".
struct MatchPage : PageHarness {
    QString db = dir.file("main.db");
    QList<qint64> ids;

    explicit MatchPage(int count) {
        {
            FixtureDb fixture(db);
            QList<FixtureMessage> messages;
            messages.reserve(count);
            for (int i = 0; i < count; ++i)
                messages << Message("alice", QStringLiteral("%1 body-%2").arg(i % 2 ? "match" : "other").arg(i),
                                    1500000000 + i);
            ids = fixture.AddMessages(messages);
            fixture.Close();
        }
        SetAccounts({Account(db, "alice")}, {Contact("alice", "Alice")});
        Show();
    }
};
