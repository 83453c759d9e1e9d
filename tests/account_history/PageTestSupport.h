/*
 * Lets tests drive an Account History page over a temporary data folder. PageFixture redirects
 * application data there and opens the page; the other helpers read its lists, read a file's bytes
 * and build fixture messages.
 */
#pragma once

#include "account_history/AccountHistoryPage.h"
#include "platform/Prompts.h"
#include "tests/support/AccountHistoryPageAccess.h"
#include "tests/support/AppDataOverride.h"
#include "tests/support/TempDir.h"
#include "tools/FixtureDb.h"
#include "ui_AccountHistoryPage.h"

#include <QComboBox>
#include <QFile>
#include <QStringList>
#include <memory>

// An application-data folder of its own for one test, and an Account History page built over it offscreen.
struct PageFixture {
    // The order of these members matters: the override needs the folder's path, and the page is
    // destroyed first, while the prompts and the folder still exist.
    TempDir appData;
    AppDataOverride appDataOverride{appData.path()};
    ScriptedPrompts prompts;
    std::unique_ptr<AccountHistoryPage> page;

    AccountHistoryPage& Open() {
        page = std::make_unique<AccountHistoryPage>(prompts);
        page->DiscoverAccounts();
        return *page;
    }
};

inline QStringList Entries(const QComboBox* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    return entries;
}

inline QStringList AccountEntries(AccountHistoryPage& page) {
    return Entries(PageForm(page).accountList);
}
inline QStringList ContactEntries(AccountHistoryPage& page) {
    return Entries(PageForm(page).contactList);
}

inline QByteArray FileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline FixtureMessage Message(const QString& author, const QString& body, qint64 timestamp = 1000,
                              const QString& fromDispname = QString(), const QString& dialogPartner = QString(),
                              const QString& chatname = QString()) {
    // The display name, fourth among the parameters, goes last in the struct.
    return {author, body, timestamp, dialogPartner, chatname, fromDispname};
}
