#pragma once

#include "account_history/CDlgMain.h"
#include "platform/Prompts.h"
#include "tests/support/AppDataOverride.h"
#include "tests/support/TempDir.h"
#include "tools/FixtureDb.h"
#include "ui_DlgMain.h"

#include <QComboBox>
#include <QFile>
#include <QStringList>
#include <memory>

// An application-data folder of its own for one test, and an Account History page built over it offscreen.
struct PageFixture {
    TempDir appData;
    AppDataOverride appDataOverride{appData.path()};
    ScriptedPrompts prompts;
    std::unique_ptr<CDlgMain> page;

    CDlgMain& Open() {
        page = std::make_unique<CDlgMain>(prompts);
        page->OnInitDialog();
        return *page;
    }
};

inline QStringList Entries(const QComboBox* list) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    return entries;
}

inline QStringList AccountEntries(CDlgMain& page) {
    return Entries(page.Form().accountList);
}
inline QStringList ContactEntries(CDlgMain& page) {
    return Entries(page.Form().contactList);
}

inline QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline FixtureMessage Message(const QString& author, const QString& body, qint64 timestamp = 1000,
                              const QString& fromDispname = QString(), const QString& dialogPartner = QString(),
                              const QString& chatname = QString()) {
    return {author, body, timestamp, dialogPartner, chatname, fromDispname};
}
