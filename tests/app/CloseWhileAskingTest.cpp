// The window closes (its close box, or another program's request) while a page asks whether to delete: the
// question goes as its Cancel would, nothing is deleted, and no work starts once the window is closing.
#include "account_history/AccountHistoryPage.h"
#include "app/MainWindow.h"
#include "platform/Prompts.h"
#include "single_entries/SingleEntriesPage.h"
#include "tests/support/AccountHistoryPageAccess.h"
#include "tests/support/AppDataOverride.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitIdle.h"
#include "tools/FixtureDb.h"
#include "ui_AccountHistoryPage.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct AskingWindow {
    TempDir appData;
    AppDataOverride appDataOverride{appData.path()};
    ScriptedPrompts prompts;
    QString db = MakeProfileDb(appData.path(), "someone");
    QStringList bodies;
    std::unique_ptr<MainWindow> dialog;

    AskingWindow() {
        {
            FixtureDb fixture(db);
            fixture.AddAccount("someone");
            fixture.AddMessage({"friend", "hello", 1500000000, "", "", "Friend"});
            fixture.AddMessage({"someone", "hi", 1500000001, "friend", "", "Someone"});
        }
        bodies = MessageBodies(db);
        dialog = std::make_unique<MainWindow>(prompts);
        EXPECT_TRUE(dialog->CreatePages());
        dialog->show();
        // The window closes while the deletion question is open, and the user's OK comes too late.
        prompts.answers = {PromptAnswer::Ok};
        prompts.whileOpen = [this] {
            if (prompts.asked.back().caption == "Confirm deletion")
                dialog->close();
        };
    }
    bool Idle() const { return !dialog->AccountHistory()->IsBusy() && !dialog->SingleEntries()->IsBusy(); }
};

TEST(CloseWhileAsking, TheQuestionIsCancelledAndNothingIsDeleted) {
    for (const int page : {0, 1}) {
        SCOPED_TRACE(page == 0 ? "contact history" : "selected messages");
        AskingWindow f;
        if (page == 0) {
            QComboBox* contacts = PageForm(*f.dialog->AccountHistory()).contactList;
            ASSERT_GT(contacts->count(), 0);
            contacts->setCurrentIndex(0);
            PageForm(*f.dialog->AccountHistory()).deleteHistoryButton->click();
        } else {
            f.dialog->ShowPage(1);
            ASSERT_TRUE(WaitIdle(*f.dialog->SingleEntries(), 60000));
            f.dialog->SingleEntries()->findChild<QPushButton*>("selectAllButton")->click();
            f.dialog->SingleEntries()->findChild<QPushButton*>("deleteButton")->click();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.Idle() && !f.dialog->isVisible(); }, 60000));

        EXPECT_EQ(f.prompts.closedOpen, 1);
        EXPECT_EQ(f.prompts.asked.back().caption, "Confirm deletion");
        EXPECT_EQ(f.dialog->result(), QDialog::Rejected);
        EXPECT_EQ(MessageBodies(f.db), f.bodies);

        // Nothing starts once the window is closing, whoever asks.
        f.prompts.answers = {PromptAnswer::Ok};
        f.dialog->AccountHistory()->DeleteChosenHistory();
        EXPECT_TRUE(f.Idle());
        QTest::qWait(0);
        EXPECT_TRUE(f.Idle());
        EXPECT_EQ(MessageBodies(f.db), f.bodies);
    }
}

} // namespace
