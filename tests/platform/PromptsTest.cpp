#include "platform/Prompts.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(ScriptedPrompts, RecordsEveryQuestionAndAnswersFromItsQueues) {
    ScriptedPrompts prompts;
    prompts.answers = {PromptAnswer::Yes};
    prompts.paths = {QStringLiteral("/tmp/a.db")};

    EXPECT_EQ(prompts.MessageBox(nullptr, "Continue ?", "Note", PromptButtons::YesNo, PromptIcon::Information),
              PromptAnswer::Yes);
    EXPECT_EQ(prompts.OpenFileName(nullptr, "Database File (*.db)|*.db||", "db"), QStringLiteral("/tmp/a.db"));
    // The queues are empty now: every question gets the answer that changes nothing.
    EXPECT_EQ(prompts.MessageBox(nullptr, "Delete ?", "Confirm", PromptButtons::OkCancel, PromptIcon::Warning),
              PromptAnswer::Cancel);
    EXPECT_EQ(prompts.MessageBox(nullptr, "Quit ?", "Note", PromptButtons::YesNo, PromptIcon::None), PromptAnswer::No);
    EXPECT_EQ(prompts.MessageBox(nullptr, "Done", "Info", PromptButtons::Ok, PromptIcon::Information),
              PromptAnswer::Ok);
    EXPECT_EQ(prompts.SaveFileName(nullptr, "Text File (*.txt)|*.txt||", "txt"), QString());

    using Kind = ScriptedPrompts::Kind;
    ASSERT_EQ(prompts.asked.size(), 6u);
    const auto& first = prompts.asked[0];
    EXPECT_EQ(first.kind, Kind::Message);
    EXPECT_EQ(first.text, "Continue ?");
    EXPECT_EQ(first.caption, "Note");
    EXPECT_EQ(first.buttons, PromptButtons::YesNo);
    EXPECT_EQ(first.icon, PromptIcon::Information);
    EXPECT_EQ(prompts.asked[1].kind, Kind::Open);
    EXPECT_EQ(prompts.asked[1].filter, "Database File (*.db)|*.db||");
    EXPECT_EQ(prompts.asked[1].defaultExtension, "db");
    EXPECT_EQ(prompts.asked[2].text, "Delete ?");
    EXPECT_EQ(prompts.asked[2].icon, PromptIcon::Warning);
    EXPECT_EQ(prompts.asked[5].kind, Kind::Save);
    EXPECT_EQ(prompts.asked[5].defaultExtension, "txt");
}

TEST(QtFileDialogFilter, ConvertsTheWindowsForm) {
    const struct {
        const char* windows;
        const char* qt;
    } cases[] = {
        // The patterns follow each description in parentheses, also when the description shows them already.
        {"Database File (*.db)|*.db|All Files (*.*)|*.*||", "Database File (*.db) (*.db);;All Files (*.*) (*.*)"},
        {"Text File (*.txt)|*.txt|CSV File (*.csv)|*.csv|HTML File (*.html)|*.html||",
         "Text File (*.txt) (*.txt);;CSV File (*.csv) (*.csv);;HTML File (*.html) (*.html)"},
        {"All Files (*.*)|*||", "All Files (*.*) (*)"},
        // Several patterns are separated by spaces.
        {"Pictures|*.png;*.jpg||", "Pictures (*.png *.jpg)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtFileDialogFilter(QString::fromUtf8(c.windows)), QString::fromUtf8(c.qt)) << c.windows;
}

// The dialog shows each description as the program gives it and lists the files its patterns match: "All Files
// (*.*)" over the pattern "*" also lists a file without a dot.
TEST(FileDialog, ShowsTheDescriptionsAsGivenAndAppliesTheirPatterns) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    SetUpFileDialog(dialog, "Database File (*.db)|*.db|All Files (*.*)|*||", ".db", false);
    const auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->count(), 2);
    EXPECT_EQ(types->itemText(0), "Database File (*.db)");
    EXPECT_EQ(types->itemText(1), "All Files (*.*)");
    EXPECT_EQ(dialog.defaultSuffix(), "db");

    const auto* files = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->nameFilters(), QStringList{"*.db"});
    dialog.selectNameFilter(dialog.nameFilters().at(1));
    EXPECT_EQ(files->nameFilters(), QStringList{"*"});
}

// The type chosen in the dialog gives a name typed without an extension its suffix; a name with an extension, or
// the "All Files" type, leaves the name as typed.
TEST(FileDialog, ChosenTypeGivesTheTypedNameItsSuffix) {
    const struct {
        int type;
        const char* typed;
        const char* saved;
    } cases[] = {
        {0, "report", "report.txt"},   {1, "report", "report.csv"},     {2, "report", "report.html"},
        {3, "report", "report"},       {1, "report.txt", "report.txt"}, {0, "report.csv", "report.csv"},
        {3, "report.db", "report.db"},
    };
    const QTemporaryDir folder;
    for (const auto& c : cases) {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        SetUpFileDialog(dialog,
                        "Text File (*.txt)|*.txt|CSV File (*.csv)|*.csv|HTML File (*.html)|*.html|All Files (*.*)|*||",
                        ".txt", true);
        dialog.setDirectory(folder.path());
        auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(types, nullptr);
        ASSERT_NE(name, nullptr);
        // As the user chooses a type: one step down the list at a time.
        types->setFocus();
        for (int i = 0; i < c.type; ++i)
            QTest::keyClick(types, Qt::Key_Down);
        ASSERT_EQ(types->currentIndex(), c.type);
        name->setText(QString::fromUtf8(c.typed));

        QTest::keyClick(name, Qt::Key_Return);

        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.typed;
        EXPECT_EQ(dialog.selectedFiles().value(0).toStdString(),
                  folder.filePath(QString::fromUtf8(c.saved)).toStdString())
            << c.type << " " << c.typed;
    }
}
