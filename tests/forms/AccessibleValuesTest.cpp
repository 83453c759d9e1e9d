// Labels that show a value are read by their value, and labelled by the caption beside them.
#include "tests/single_entries/PageHarness.h"
#include "tests/support/AppDataOverride.h"
#include "ui_AccountHistoryPage.h"
#include "ui_SingleEntriesPage.h"

#include <QAccessible>
#include <QDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Asks through the accessibility interface, so the test sees what assistive technology is given
// and not the widget's own text.
QString NameOf(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// What a screen reader announces as the widget's label: the names of the widgets that label it.
QStringList LabelsOf(QWidget* widget) {
    QStringList labels;
    for (const auto& [label, relation] : QAccessible::queryAccessibleInterface(widget)->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
    return labels;
}

TEST(AccessibleValues, CountIsReadAsItsNumberLabelledByItsCaption) {
    PageHarness f;
    const QString path = f.dir.file("main.db");
    {
        // The fixture goes out of scope before the page is given the file.
        FixtureDb db(path);
        db.AddMessages({Message("alice", "first"), Message("alice", "second"), Message("bob", "third")});
    }
    f.SetAccounts({Account(path, "alice")}, {});
    ASSERT_TRUE(f.Show());
    QLabel* count = f.Child<QLabel>("countText");

    EXPECT_EQ(NameOf(count), "3");
    EXPECT_EQ(LabelsOf(count), QStringList{"Total Records:"});

    f.Search("second");
    // The search result arrives later through the event loop, so the test waits for the new count
    // before it reads the name and caption.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.CountText() == "1"; }, 60000));
    EXPECT_EQ(NameOf(count), "1");
    EXPECT_EQ(LabelsOf(count), QStringList{"Found Records:"});

    // The preview box is named by its caption and read by its text.
    QTest::mouseClick(f.List()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // Delivers whatever the click has posted before the preview is read. The search left a single
    // row, so the click near the top corner selects "second".
    QCoreApplication::sendPostedEvents();
    QPlainTextEdit* preview = f.Child<QPlainTextEdit>("previewBox");
    ASSERT_EQ(preview->toPlainText(), "second");
    EXPECT_EQ(NameOf(preview), "Selected Chat Message:");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(preview)->text(QAccessible::Value), "second");
}

TEST(AccessibleValues, DataFolderIsReadAsItsPathLabelledByItsCaption) {
    TempDir appData;
    // Held in an optional so that it can end before the test does: it must be in force while the
    // page discovers accounts, and is dropped right after.
    std::optional<AppDataOverride> redirect(std::in_place, appData.path());
    { FixtureDb(MakeProfileDb(appData.path(), "someone")).AddMessage(Message("friend", "hello")); }
    const QString backup = appData.file("backup.db");
    { FixtureDb(backup).AddMessage(Message("friend", "hello")); }
    ScriptedPrompts prompts;
    AccountHistoryPage page(prompts);
    page.DiscoverAccounts();
    redirect.reset();
    QLabel* folder = PageForm(page).dataFolderLabel;

    EXPECT_EQ(NameOf(folder), QDir::toNativeSeparators(appData.file("Skype")));
    EXPECT_EQ(LabelsOf(folder), QStringList{"Detected Skype data folder:"});

    // Queues the answer to the file prompt, so it must be set before the button is clicked.
    prompts.paths = {backup};
    PageForm(page).browseButton->click();
    ASSERT_TRUE(WaitIdle(page));
    // The same label now shows a file instead of a folder, so its caption has to change with it.
    EXPECT_EQ(NameOf(folder), QDir::toNativeSeparators(backup));
    EXPECT_EQ(LabelsOf(folder), QStringList{"Database file:"});
}

} // namespace
