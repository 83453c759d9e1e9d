// Working on a database file chosen by the user instead of the discovered profiles.
#include "account_history/AccountHistoryPage.h"

#include "account_history/DatabaseChoiceRead.h"
#include "platform/Prompts.h"
#include "ui_AccountHistoryPage.h"

#include <QDir>
#include <memory>

void AccountHistoryPage::OnBrowse() {
    const QString filter = QStringLiteral("Database File (*.db)|*.db|All Files (*.*)|%1||").arg(AllFilesPattern());
    const QString chosen = prompts.OpenFileName(this, filter, QStringLiteral(".db"));
    if (chosen.isEmpty())
        return;

    // Everything is read, off the interface thread, before the page changes: a file that cannot be read (or a
    // cancelled reading) leaves the page as it was.
    auto read = std::make_shared<DatabaseChoiceResult>();
    StartJob(
        QStringLiteral("Reading %1…").arg(QDir::toNativeSeparators(chosen)),
        [read, chosen](JobContext& context) {
            *read = ReadDatabaseChoice(chosen, &context.StopFlag(), &context.WaitingFlag());
        },
        [this, read](bool stopped) {
            if (stopped || stopping)
                return;
            if (read->failed) {
                prompts.MessageBox(
                    this, QStringLiteral("The database could not be read. Nothing was changed.\n") + read->errorText,
                    QStringLiteral("Talvoro"), PromptButtons::Ok, PromptIcon::Warning);
                return;
            }
            ShowDatabaseChoice(std::move(*read));
        },
        QStringLiteral("The database could not be read: %1. Nothing was changed."));
}

void AccountHistoryPage::ShowDatabaseChoice(DatabaseChoiceResult&& read) {
    ui->accountList->clear();
    ui->contactList->clear();
    accountRecords.clear();
    contactRecords = std::move(read.contacts);

    ui->dataFolderLabel->setText(read.path);
    ui->sourceCaption->setText(QStringLiteral("Database file:"));
    ui->accountList->addItem(read.owner);
    accountRecords.push_back(AccountRecord{read.path, read.owner, 0});

    ui->accountList->setCurrentIndex(0);
    OnAccountChange();
}
