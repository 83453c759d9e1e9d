#include "tests/single_entries/PageHarness.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The list holds each message's text as the client shows it. What is listed still follows the stored text: a
// message that shows nothing is listed, and deleting it takes it alone.
TEST(LoaderText, ListsTheShownTextAndKeepsMessagesThatShowNothing) {
    PageHarness f;
    const QString db = f.dir.file("main.db");
    const struct Row {
        const char* stored;
        const char* shown;
    } rows[] = {
        {"it&apos;s <b>fine</b> &amp; <ss type=\"smile\">:)</ss>", "it's fine & :)"},
        {"<e_m ts=\"1\" a=\"alice\"/>", ""},
        {"<URIObject type=\"File.1\"><OriginalName v=\"a.pdf\"/></URIObject>", "[File: a.pdf]"},
        {"<partlist type=\"ended\"><part><duration>84.8</duration></part></partlist>", "[Call, 1:24]"},
        {"line\r\nbreak", "line\r\nbreak"},
        {"a < b &nbsp;", "a < b &nbsp;"},
    };
    QList<qint64> ids;
    QStringList shown;
    {
        FixtureDb fixture(db);
        for (const Row& row : rows) {
            ids << fixture.AddMessage(Message("alice", row.stored));
            shown << row.shown;
        }
        fixture.Close();
    }
    f.SetAccounts({Account(db, "alice")}, {Contact("alice", "Alice")});
    ASSERT_TRUE(f.Show());
    EXPECT_EQ(f.ColumnTexts(0), shown);
    EXPECT_EQ(f.CountText(), QString::number(shown.size()));

    f.SelectRows({1});
    f.prompts.answers.push_back(PromptAnswer::Ok);
    f.Child<QPushButton>("deleteButton")->click();
    ASSERT_TRUE(f.WaitLoaded());
    ids.removeAt(1);
    shown.removeAt(1);
    EXPECT_EQ(MessageIds(db), ids);
    EXPECT_EQ(f.ColumnTexts(0), shown);
}

} // namespace
