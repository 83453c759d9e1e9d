#include "archive/ExportSplice.h"
#include "archive/ExportJson.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

namespace {

// Spacing of every kind between values, an empty list, and lists of one, two and five messages.
const std::string kJson =
    "{\"userId\":\"8:alice\",\"conversations\":[\n"
    " {\"id\":\"8:bob\",\"MessageList\":[ {\"content\":\"b0\"} ,\n\t{\"content\":\"b1\"}]},\n"
    " {\"id\":\"8:carol\",\"MessageList\":[]},\n"
    " {\"id\":\"8:dan\",\"MessageList\":[{\"content\":\"d0\",\"x\":[1,{\"y\":2}]}],\"after\":1},\n"
    " {\"MessageList\":[{\"content\":\"e0\"},{\"content\":\"e1\"},{\"content\":\"e2\"},"
    "{\"content\":\"e3\"}, {\"content\":\"e4\"} ],\"id\":\"19:g\"}\n"
    "],\"tail\":{\"k\":[1,2]}}";

// Removing messages keeps every other value exactly: the result is the original document with those array elements
// erased, and each kept message's bytes are its original bytes.
TEST(ChatExportSplice, LeavesOutExactlyTheRemovedValues) {
    std::string parsed = kJson;
    const ExportParse parse = ParseChatExport(parsed);
    ASSERT_EQ(parse.result, ExportParse::Result::Read) << parse.error.toStdString();
    const ChatExport& contents = parse.contents;
    ASSERT_EQ(contents.messages.size(), 8u); // b0 b1 d0 e0 e1 e2 e3 e4
    const std::vector<std::vector<int>> patterns = {
        {},           {0},
        {1},          {0, 1},
        {2},          {3},
        {7},          {4, 5},
        {3, 5, 7},    {4, 5, 6, 7},
        {3, 4, 5, 6}, {3, 4, 5, 6, 7},
        {0, 2, 3, 7}, {0, 1, 2, 3, 4, 5, 6, 7},
    };
    for (const std::vector<int>& pattern : patterns) {
        std::string trace;
        std::vector<bool> removed(contents.messages.size(), false);
        for (const int index : pattern) {
            removed[size_t(index)] = true;
            trace += std::to_string(index) + " ";
        }
        SCOPED_TRACE(trace);
        const std::string written = WithoutMessages(kJson, contents, removed);

        rapidjson::Document expected;
        expected.Parse(kJson.c_str());
        ASSERT_FALSE(expected.HasParseError());
        // Erased from the back, so that the positions of those before stay.
        size_t message = contents.messages.size();
        rapidjson::Value& conversations = expected["conversations"];
        for (rapidjson::SizeType c = conversations.Size(); c-- > 0;) {
            rapidjson::Value& list = conversations[c]["MessageList"];
            for (rapidjson::SizeType m = list.Size(); m-- > 0;)
                if (removed[--message])
                    list.Erase(list.Begin() + m);
        }
        rapidjson::Document got;
        got.Parse(written.c_str());
        ASSERT_FALSE(got.HasParseError()) << written;
        EXPECT_TRUE(got == expected) << written;

        std::string again = written;
        const ExportParse reread = ParseChatExport(again);
        ASSERT_EQ(reread.result, ExportParse::Result::Read);
        std::vector<std::string> kept;
        for (size_t i = 0; i < contents.messages.size(); ++i)
            if (!removed[i])
                kept.push_back(kJson.substr(size_t(contents.messages[i].begin),
                                            size_t(contents.messages[i].end - contents.messages[i].begin)));
        ASSERT_EQ(reread.contents.messages.size(), kept.size());
        for (size_t i = 0; i < kept.size(); ++i) {
            const ExportMessage& m = reread.contents.messages[i];
            EXPECT_EQ(written.substr(size_t(m.begin), size_t(m.end - m.begin)), kept[i]);
        }
        EXPECT_EQ(reread.contents.conversations.size(), 4u);
    }
}

// After a removal the export read before still names every kept message where it now lies: a second removal from
// it writes what a removal from the new file, read afresh, writes; and every message keeps its index.
TEST(ChatExportSplice, SecondRemovalFromWhatWasKept) {
    std::string parsed = kJson;
    const ChatExport first = ParseChatExport(parsed).contents;
    ASSERT_EQ(first.messages.size(), 8u);
    const std::vector<std::pair<std::vector<int>, std::vector<int>>> steps = {
        {{0}, {1}}, {{1, 4}, {3, 7}}, {{3, 4, 5, 6, 7}, {2}}, {{2}, {0, 1, 3, 4, 5, 6, 7}}, {{5}, {4, 6}}};
    for (const auto& [one, two] : steps) {
        std::vector<bool> removedOne(8, false), removedTwo(8, false);
        for (const int i : one)
            removedOne[size_t(i)] = true;
        for (const int i : two)
            removedTwo[size_t(i)] = true;
        std::string json = kJson;
        const ExportCuts cuts = CutsFor(first, removedOne);
        LeaveOut(json, cuts);
        const ChatExport second = AfterCuts(first, removedOne, cuts);

        // The same file read afresh: its messages are the kept ones, in order.
        std::string reparsed = json;
        const ChatExport fresh = ParseChatExport(reparsed).contents;
        std::vector<bool> removedFresh;
        size_t at = 0;
        for (size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(second.messages[i].gone, removedOne[i]);
            if (second.messages[i].gone)
                continue;
            ASSERT_LT(at, fresh.messages.size());
            EXPECT_EQ(second.messages[i].begin, fresh.messages[at].begin);
            EXPECT_EQ(second.messages[i].end, fresh.messages[at].end);
            EXPECT_EQ(second.messages[i].content, fresh.messages[at].content);
            removedFresh.push_back(removedTwo[i]);
            ++at;
        }
        EXPECT_EQ(at, fresh.messages.size());
        EXPECT_EQ(WithoutMessages(json, second, removedTwo), WithoutMessages(json, fresh, removedFresh));
    }
}

} // namespace
