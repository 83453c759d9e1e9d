// On both pages a deletion from a chat export asks about, and then tells, the media files that go with the messages.
#include "archive/ExportMedia.h"
#include "tests/archive/MediaArchive.h"
#include "tests/single_entries/PageHarness.h"

#include <gtest/gtest.h>

namespace {

TEST(ChatExportMediaPage, TheQuestionAndTheResultCountTheFilesThatGo) {
    PageHarness f;
    const QString tar = f.dir.file("export.tar");
    ASSERT_TRUE(WriteTar(tar, media_archive::Members()));
    f.prompts.paths.push_back(tar);
    f.Child<QPushButton>("browseButton")->click();
    ASSERT_TRUE(WaitIdle(f.accountPage));

    // Bob's history: the photo, the video and its thumbnail, the file and the picture only the markup names; the
    // forward Carol's conversation still shows stays.
    f.Child<QComboBox>("contactList")->setCurrentIndex(0); // bob
    f.prompts.answers = {PromptAnswer::Ok};
    f.Child<QPushButton>("deleteHistoryButton")->click();
    ASSERT_TRUE(WaitIdle(f.accountPage));
    ASSERT_GE(f.prompts.asked.size(), 3u);
    const qint64 bobBytes = 300 + 9000 + 310 + 30000 + 5000 + 320 + 12000 + 340 + 6000;
    EXPECT_TRUE(f.prompts.asked[f.prompts.asked.size() - 2].text.endsWith("6 message(s) with bob (Bob B) and " +
                                                                          FilesText(4, bobBytes) + " will be deleted."))
        << f.prompts.asked[f.prompts.asked.size() - 2].text.toStdString();
    EXPECT_EQ(f.prompts.asked.back().text, "6 messages and 4 files were removed from export.tar.");

    // Then the forward where it is still shown: now it goes with it.
    ASSERT_TRUE(f.Show());
    // Carol's conversation: the forward (shown as a file), her photo and her text.
    const QStringList texts = f.ColumnTexts(0);
    ASSERT_EQ(texts, QStringList({"[File]", "text-of-carol-photo[File]", "text-of-carol-words"}));
    const int forward = 0;
    f.SelectRows({forward});
    f.prompts.answers = {PromptAnswer::Ok};
    f.Child<QPushButton>("deleteButton")->click();
    ASSERT_TRUE(f.WaitLoaded());
    ASSERT_GE(f.prompts.asked.size(), 2u);
    EXPECT_TRUE(f.prompts.asked[f.prompts.asked.size() - 2].text.endsWith(
        "1 message(s) and " + FilesText(1, 330 + 7000) + " will be deleted."))
        << f.prompts.asked[f.prompts.asked.size() - 2].text.toStdString();
    EXPECT_EQ(f.prompts.asked.back().text, "1 message and 1 file were removed from export.tar.");

    // A text alone: the question and the result as they always were.
    const int words = int(f.ColumnTexts(0).indexOf("text-of-carol-words"));
    ASSERT_GE(words, 0);
    f.SelectRows({words});
    f.prompts.answers = {PromptAnswer::Ok};
    f.Child<QPushButton>("deleteButton")->click();
    ASSERT_TRUE(f.WaitLoaded());
    EXPECT_TRUE(f.prompts.asked[f.prompts.asked.size() - 2].text.endsWith("\n1 message(s) will be deleted."));
    EXPECT_EQ(f.prompts.asked.back().text, "1 message was removed from export.tar.");
}

} // namespace
