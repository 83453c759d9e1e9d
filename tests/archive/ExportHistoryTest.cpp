#include "archive/ExportHistory.h"
#include "archive/ExportJson.h"
#include "archive/ExportSplice.h"

#include <gtest/gtest.h>

namespace {

// Bob's one-to-one conversation (one message without a readable time), a group where Bob, Carol and the owner write,
// and Carol's one-to-one conversation.
const std::string kJson = R"({"userId":"8:alice","conversations":[
 {"id":"8:bob","MessageList":[
  {"from":"8:bob","originalarrivaltime":"2020-01-03T10:00:00Z","content":"b"},
  {"from":"8:alice","originalarrivaltime":"2020-01-02T10:00:00Z","content":"a"},
  {"from":"8:alice","originalarrivaltime":"soon","content":"a"}]},
 {"id":"19:0a@thread.skype","MessageList":[
  {"from":"8:bob","originalarrivaltime":"2020-01-02T12:00:00Z","content":"g"},
  {"from":"8:carol","originalarrivaltime":"2020-01-02T12:00:00Z","content":"g"},
  {"from":"8:alice","originalarrivaltime":"2020-01-02T13:00:00Z","content":"g"}]},
 {"id":"8:carol","MessageList":[
  {"from":"8:carol","originalarrivaltime":"2020-01-01T00:00:00Z","content":"c"},
  {"from":"8:alice","originalarrivaltime":"2020-01-02T00:00:00Z","content":"c"}]}]})";

std::vector<int> Flagged(const std::vector<bool>& flags) {
    std::vector<int> indices;
    for (size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            indices.push_back(int(i));
    return indices;
}

TEST(ChatExportHistory, ContactsConversationAndWhatTheyWroteAnywhere) {
    std::string json = kJson;
    const ExportParse parse = ParseChatExport(json);
    ASSERT_EQ(parse.result, ExportParse::Result::Read) << parse.error.toStdString();
    const ChatExport& contents = parse.contents;
    ASSERT_EQ(contents.messages.size(), 8u);
    const std::pair<qint64, qint64> secondOfJanuary{1577923200 - 1, 1578009600}; // the whole local day, in UTC
    struct Case {
        const char* name;
        bool between;
        std::vector<int> expected;
    };
    for (const Case& c : {Case{"bob", false, {0, 1, 2, 3}},
                          // Only times strictly inside the bounds; no time is in no range.
                          Case{"bob", true, {1, 3}}, Case{"carol", false, {4, 6, 7}}, Case{"carol", true, {4, 7}},
                          Case{"dave", false, {}}}) {
        SCOPED_TRACE(std::string(c.name) + (c.between ? " between" : ""));
        const auto flags =
            HistoryOf(contents, QString::fromLatin1(c.name), c.between ? std::optional(secondOfJanuary) : std::nullopt);
        EXPECT_EQ(Flagged(flags), c.expected);
        EXPECT_EQ(CountOf(flags), qint64(c.expected.size()));
    }

    EXPECT_EQ(Flagged(MessagesAt(contents, {5, 1})), (std::vector<int>{1, 5}));
    EXPECT_TRUE(MessagesAt(contents, {1, 8}).empty());
    EXPECT_TRUE(MessagesAt(contents, {-1}).empty());

    // Once removed, a message is in no history and can be chosen no more; the others keep their indices.
    std::string written = kJson;
    const std::vector<bool> removed = MessagesAt(contents, {0, 3});
    const ExportCuts cuts = CutsFor(contents, removed);
    LeaveOut(written, cuts);
    const ChatExport after = AfterCuts(contents, removed, cuts);
    EXPECT_EQ(Flagged(HistoryOf(after, QStringLiteral("bob"), std::nullopt)), (std::vector<int>{1, 2}));
    EXPECT_TRUE(MessagesAt(after, {3}).empty());
    EXPECT_EQ(Flagged(MessagesAt(after, {4})), (std::vector<int>{4}));
}

} // namespace
