#include "platform/Prompts.h"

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
        {"Database File (*.db)|*.db|All Files (*.*)|*.*||", "Database File (*.db);;All Files (*.*)"},
        {"Text File (*.txt)|*.txt|CSV File (*.csv)|*.csv|HTML File (*.html)|*.html||",
         "Text File (*.txt);;CSV File (*.csv);;HTML File (*.html)"},
        // A description without its patterns gets them; several patterns are separated by spaces.
        {"Pictures|*.png;*.jpg||", "Pictures (*.png *.jpg)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtFileDialogFilter(QString::fromUtf8(c.windows)), QString::fromUtf8(c.qt)) << c.windows;
}
