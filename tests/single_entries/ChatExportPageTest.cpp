// A chat export opened through the Account History page's Browse and listed, searched and exported on the Single
// Entries page; deletions write it anew without the chosen messages.
#include "archive/ExportFile.h"
#include "archive/ExportJson.h"
#include "archive/ExportReading.h"
#include "tests/single_entries/PageHarness.h"
#include "tests/support/FileBytes.h"
#include "tools/SampleExport.h"
#include "tools/SampleTar.h"

#include <QDateTimeEdit>
#include <QFile>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// Bob's conversation has its newest message first, and message 1 has neither text nor a readable
// time. Message 5 has text but no readable time. Contents hold entities and markup, so a test can
// tell stored text from shown text. The tests below count on these ids, texts and times.
const QByteArray kJson = R"({"userId": "8:alice", "exportDate": "2025-04-30T12:00", "conversations": [
 {"id": "8:bob", "displayName": "Bob B", "threadProperties": null, "MessageList": [
  {"id": "3", "originalarrivaltime": "2020-07-06T17:20:30.609Z", "messagetype": "RichText",
   "content": "can&apos;t see you", "from": "8:alice", "displayName": null},
  {"id": "2", "originalarrivaltime": "2020-07-06T17:10:00Z", "messagetype": "RichText",
   "content": "<b>a &lt; b</b>", "from": "8:bob", "displayName": "Bob"},
  {"id": "1", "originalarrivaltime": "later", "messagetype": "Text", "content": "", "from": "8:bob"}]},
 {"id": "19:g@thread.skype", "displayName": null, "MessageList": [
  {"id": "4", "originalarrivaltime": "2020-07-07T08:00:00Z", "messagetype": "Weird/Kind",
   "content": "\"quoted\"", "from": "8:carol", "displayName": "Carol C"},
  {"id": "5", "originalarrivaltime": "not a time", "messagetype": "RichText", "content": "undated",
   "from": "8:alice"}]}]})";

// Starts each test with the export already opened on the account page, the way a user would open
// it.
struct ExportFixture : PageHarness {
    QString tar = dir.file("export.tar.gz");
    // The bytes of the file before it was opened, to show later that reading it changed nothing.
    QByteArray stored;

    ExportFixture() {
        // Another member comes before messages.json, so the reader has to get past it.
        EXPECT_TRUE(WriteTar(tar, {{"media/1.jpg", "jpeg"}, {"messages.json", kJson}}));
        stored = FileContent(tar);
        // The path must be queued before the click, because the file dialog takes its answer from
        // there.
        prompts.paths.push_back(tar);
        Child<QPushButton>("browseButton")->click();
        EXPECT_TRUE(WaitIdle(accountPage));
    }
};

TEST(ChatExportPage, OpensAsOneAccountAndListsItsMessagesAsRead) {
    ExportFixture f;
    EXPECT_EQ(f.prompts.asked.size(), 1u); // the file dialog, nothing else
    ASSERT_EQ(f.accountPage.Accounts().size(), 1u);
    EXPECT_EQ(f.accountPage.Accounts()[0].accountName, "alice");
    EXPECT_EQ(f.Child<QLabel>("sourceCaption")->text(), "Chat export:");
    QStringList contacts;
    // Carol is known only as the sender of a group message; the group itself is no contact. Alice
    // has no display name because none of her messages gives one.
    for (const ContactRecord& c : f.accountPage.Contacts())
        contacts << c.name + "|" + c.displayName;
    EXPECT_EQ(contacts, QStringList({"alice|", "bob|Bob B", "carol|Carol C"}));

    ASSERT_TRUE(f.Show());
    // A message without text is not listed; one with an unreadable time is, without a date.
    EXPECT_EQ(f.ColumnTexts(0), QStringList({"can't see you", "a < b", "\"quoted\"", "undated"}));
    EXPECT_EQ(f.ColumnTexts(1), QStringList({"alice", "bob", "carol", "alice"}));
    EXPECT_EQ(f.ColumnTexts(2), QStringList({"", "Bob B", "Carol C", ""}));
    // Only the first row has a partner: Alice wrote it to Bob. Her undated message went to the
    // group, so its partner stays empty, as it does for messages from others.
    EXPECT_EQ(f.ColumnTexts(3), QStringList({"Bob B", "", "", ""}));
    EXPECT_EQ(f.Cell(3, 4), "Invalid DateTime");

    // The search goes by the text as shown: can't is found although the file stores it with an
    // entity for the apostrophe.
    for (const auto& [needle, found] : std::vector<std::pair<QString, QStringList>>{
             {"can't", {"can't see you"}}, {"a < b", {"a < b"}}, {"\"quoted\"", {"\"quoted\""}}}) {
        f.Search(needle);
        EXPECT_EQ(f.ColumnTexts(0), found) << needle.toStdString();
    }
    f.Search(QString());

    const QString csv = f.dir.file("out.csv");
    f.prompts.paths.push_back(csv);
    f.Child<QPushButton>("exportAllButton")->click();
    ASSERT_TRUE(f.WaitLoaded());
    const QString written = QString::fromUtf8(FileContent(csv));
    // CSV doubles a quote inside a field, so "quoted" must appear with two quotes on each side.
    for (const char* text : {"can't see you", "a < b", "\"\"quoted\"\"", "undated"})
        EXPECT_TRUE(written.contains(QLatin1String(text))) << text;
    EXPECT_EQ(FileContent(f.tar), f.stored);
}

// The messages.json the file holds now, as its messages' ids.
QStringList MessageIdsIn(const QString& path) {
    ExportParse parse = ReadChatExport(path);
    EXPECT_EQ(parse.result, ExportParse::Result::Read) << parse.error.toStdString();
    std::string json = ReadExportJson(path).json;
    QStringList ids;
    for (const ExportMessage& message : parse.contents.messages) {
        // The range from begin to end is counted in the JSON text, so both reads must see the same
        // file content.
        const std::string value = json.substr(size_t(message.begin), size_t(message.end - message.begin));
        const size_t at = value.find("\"id\": \"");
        // The searched text is 7 characters long, so the id starts at at + 7 and ends before the
        // next quote: "id": "4" gives 4. This needs exactly one space after the colon, as in
        // kJson.
        ids << QString::fromStdString(value.substr(at + 7, value.find('"', at + 7) - at - 7));
    }
    return ids;
}

// A contact's history, then chosen messages one deletion after another: each leaves the file, the user is told, and
// what the pages show and start from is what the file holds.
TEST(ChatExportPage, DeletionsWriteTheExportAnewWithoutThem) {
    ExportFixture f;
    f.Child<QComboBox>("contactList")->setCurrentIndex(0); // bob
    f.prompts.answers = {PromptAnswer::Ok};
    f.Child<QPushButton>("deleteHistoryButton")->click();
    ASSERT_TRUE(WaitIdle(f.accountPage));
    // At least three prompts: the file dialog, the question and the result. The question is
    // therefore the last but one.
    ASSERT_GE(f.prompts.asked.size(), 3u);
    // The count is 3 although the list would show only two: message 1 has no text but belongs to
    // the history and is deleted too.
    EXPECT_TRUE(
        f.prompts.asked[f.prompts.asked.size() - 2].text.endsWith("3 message(s) with bob (Bob B) will be deleted."));
    EXPECT_EQ(f.prompts.asked.back().text, "3 messages were removed from export.tar.gz.");
    EXPECT_EQ(MessageIdsIn(f.tar), QStringList({"4", "5"}));

    ASSERT_TRUE(f.Show());
    EXPECT_EQ(f.ColumnTexts(0), QStringList({"\"quoted\"", "undated"}));
    for (const QString& text : {QStringLiteral("undated"), QStringLiteral("\"quoted\"")}) {
        // The row is looked up anew in each round, since the deletion before it has shortened the
        // list. The second round also works on a file the first one has already rewritten.
        f.SelectRows({int(f.ColumnTexts(0).indexOf(text))});
        f.page->RefreshPreview();
        // The preview must hold the text now, or its being empty after the deletion would prove
        // nothing.
        EXPECT_EQ(f.Preview(), text);
        f.prompts.answers = {PromptAnswer::Ok};
        f.Child<QPushButton>("deleteButton")->click();
        ASSERT_TRUE(f.WaitLoaded());
        EXPECT_EQ(f.prompts.asked.back().text, "1 message was removed from export.tar.gz.");
        EXPECT_EQ(f.Preview(), QString()); // a message deleted is not shown any more
    }
    EXPECT_EQ(f.Rows(), 0);
    EXPECT_TRUE(MessageIdsIn(f.tar).isEmpty());
    // Both conversations stay, empty.
    EXPECT_EQ(ReadChatExport(f.tar).contents.conversations.size(), 2u);
    // Each deletion changes the JSON, so the account must carry the fingerprint of the file as
    // last written, not the one from when it was opened.
    EXPECT_EQ(f.accountPage.Accounts()[0].chatExport->jsonFingerprint, ReadChatExport(f.tar).contents.jsonFingerprint);
}

// Between two dates only the history of those whole days goes (a message without a time stays); a read-only export
// is refused and stays as it is.
TEST(ChatExportPage, BetweenDatesAndReadOnly) {
    ExportFixture f;
    f.Child<QRadioButton>("betweenRadio")->setChecked(true);
    f.Child<QDateTimeEdit>("rangeStartEdit")->setDate(QDate(2020, 7, 5));
    // Both dated messages are from the afternoon of 6 July, so they go only if the last day counts
    // up to its end. Message 1 has no readable time and stays.
    f.Child<QDateTimeEdit>("rangeEndEdit")->setDate(QDate(2020, 7, 6));
    f.Child<QComboBox>("contactList")->setCurrentIndex(0);
    f.prompts.answers = {PromptAnswer::Ok};
    f.Child<QPushButton>("deleteHistoryButton")->click();
    ASSERT_TRUE(WaitIdle(f.accountPage));
    EXPECT_EQ(f.prompts.asked.back().text, "2 messages were removed from export.tar.gz.");
    EXPECT_EQ(MessageIdsIn(f.tar), QStringList({"1", "4", "5"}));

    const QByteArray before = FileContent(f.tar);
    ASSERT_TRUE(QFile::setPermissions(f.tar, QFile::ReadOwner | QFile::ReadUser));
    // Takes the date range off again, so that the later group messages are listed.
    f.Child<QRadioButton>("allRecordsRadio")->setChecked(true);
    ASSERT_TRUE(f.Show());
    f.SelectRows({0});
    f.prompts.answers = {PromptAnswer::Ok};
    f.Child<QPushButton>("deleteButton")->click();
    ASSERT_TRUE(f.WaitLoaded());
    EXPECT_EQ(f.prompts.asked.back().text, "Nothing was deleted.\nexport.tar.gz is read-only: it stays as it is.");
    // The file still holds three messages, but message 1 has no text and is not listed.
    EXPECT_EQ(f.Rows(), 2);
    EXPECT_EQ(FileContent(f.tar), before);
    // Windows does not delete a read-only file, so the write permission is given back before the
    // test ends.
    QFile::setPermissions(f.tar, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

TEST(ChatExportPage, AnExportThatCannotBeReadChangesNothing) {
    // Uses the bare harness: ExportFixture would already have opened an account, and the list
    // could not be expected to be empty.
    PageHarness f;
    const QString bad = f.dir.file("bad.tar");
    // The archive can be read as such; what it lacks is the member with the messages.
    ASSERT_TRUE(WriteTar(bad, {{"other.json", "{}"}}));
    f.prompts.paths.push_back(bad);
    f.Child<QPushButton>("browseButton")->click();
    ASSERT_TRUE(WaitIdle(f.accountPage));
    EXPECT_EQ(f.prompts.asked.back().text,
              "The chat export could not be read. Nothing was changed.\nbad.tar holds no messages.json.");
    EXPECT_TRUE(f.accountPage.Accounts().empty());
}

} // namespace

namespace {

// The sample export with its awkward people and texts: every message with text is listed and exported.
TEST(ChatExportPage, TheHostileSampleIsListedSortedSearchedAndExportedWhole) {
    PageHarness f;
    SampleExportOptions options;
    options.path = f.dir.file("sample.tar");
    options.messages = 600;
    options.contacts = 12;
    options.hostile = true;
    WriteSampleExport(options);
    // Made from the same options as the file, so the expected number of rows comes from the parsed
    // messages and not from the page under test.
    std::string json = SampleExportJson(options).toStdString();
    const ExportParse parse = ParseChatExport(json);
    ASSERT_EQ(parse.result, ExportParse::Result::Read) << parse.error.toStdString();
    int withText = 0;
    // Messages without text are left out of the count because the page does not list them.
    for (const ExportMessage& message : parse.contents.messages)
        withText += message.content.isEmpty() ? 0 : 1;
    // One more than the 600 asked for in the options.
    ASSERT_EQ(parse.contents.messages.size(), 601u);

    f.prompts.paths.push_back(options.path);
    f.Child<QPushButton>("browseButton")->click();
    ASSERT_TRUE(WaitIdle(f.accountPage));
    ASSERT_EQ(f.accountPage.Accounts().size(), 1u) << f.prompts.asked.back().text.toStdString();
    ASSERT_TRUE(f.Show());
    ASSERT_EQ(f.Rows(), withText);
    // Sorts by every column, with the direction alternating; only the number of rows is checked,
    // since no sort may drop or add one.
    for (int column = 0; column < 5; ++column) {
        f.Sort(column, column % 2 == 0);
        EXPECT_EQ(f.Rows(), withText);
    }
    const QString first = f.Cell(0, 0);
    f.Search(first);
    // At least the row the text came from must be found; others may contain the same text.
    EXPECT_GE(f.Rows(), 1);
    // Clears the search so that the loop at the end covers all rows and not only those found.
    f.Search(QString());

    const QString txt = f.dir.file("all.txt");
    f.prompts.paths.push_back(txt);
    f.Child<QPushButton>("exportAllButton")->click();
    ASSERT_TRUE(f.WaitLoaded());
    const QString written = QString::fromUtf8(FileContent(txt));
    for (int row = 0; row < f.Rows(); ++row)
        ASSERT_TRUE(written.contains(f.Cell(row, 0))) << row;
}

} // namespace
