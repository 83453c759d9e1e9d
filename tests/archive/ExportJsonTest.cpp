/*
 * Checks the parser that turns the text of messages.json into contacts, conversations and
 * messages, and the parser of arrival times it depends on for dates. One sample export is read and
 * compared field by field, including the byte offsets that tie a message or conversation back to
 * the text. Malformed texts must be refused with a reason and no messages, and a set stop flag
 * must end the parse. Contacts are referred to by index, so their order matters to the checks.
 */
#include "archive/ExportJson.h"
#include "archive/ArrivalTime.h"

#include <gtest/gtest.h>

namespace {

// Every shape the download writes: ids of each kind, nulls where a name may be, members as a JSON string and as a
// list, keys the reader does not use (nested too), times with 0 to 7 digits of a second and one that is no time.
const char* const kExport = R"({"userId": "8:alice", "exportDate": "2025-04-30T12:00",
 "conversations": [
  {"id": "8:bob", "displayName": "Bob", "version": 1.5e3, "properties": {"x": [1, {"y": null}]},
   "threadProperties": null,
   "MessageList": [
    {"id": "2", "displayName": null, "originalarrivaltime": "2020-07-06T17:20:30.609Z", "messagetype": "RichText",
     "version": 2, "content": "it&apos;s me \u00e9\ud83d\ude00", "conversationid": "8:bob", "from": "8:bob",
     "properties": {"edittime": "1"}, "amsreferences": ["a", "b"]},
    {"id": "1", "displayName": "Alice A", "originalarrivaltime": "2020-07-06T17:20:30Z", "messagetype": "Text",
     "content": "", "from": "8:alice", "properties": null, "amsreferences": null}]},
  {"id": "19:abc@thread.skype", "displayName": null,
   "threadProperties": {"membercount": 3, "topic": "t", "members": "[\"8:alice\",\"8:bob\"]"},
   "MessageList": [
    {"originalarrivaltime": "2020-07-06T17:20:30.1234567Z", "messagetype": "Event/Call",
     "content": "<partlist type=\"ended\"><part><duration>84.82</duration></part></partlist>",
     "from": "8:live:.cid.0123abcd", "displayName": "Cid"},
    {"originalarrivaltime": "yesterday", "messagetype": "Some/NewKind", "content": "odd", "from": "28:bot"}]},
  {"id": "48:calllogs", "threadProperties": {"members": [{"id": "8:alice"}, {"id": "8:bob"}]}, "MessageList": []},
  {"id": "8:carol", "displayName": "Carol", "MessageList": []}
 ]})";

// ParseChatExport gets its own copy, so the caller's text stays as it was and offsets can be
// checked against it afterwards.
ExportParse Parse(const std::string& text) {
    std::string json = text;
    return ParseChatExport(json);
}

TEST(ChatExportJson, ReadsEveryShapeTheDownloadWrites) {
    const std::string original = kExport;
    const ExportParse parse = Parse(original);
    ASSERT_EQ(parse.result, ExportParse::Result::Read) << parse.error.toStdString();
    const ChatExport& e = parse.contents;
    // The "8:" prefix is dropped from names, while the "28:" of the bot stays part of its name in
    // the contacts below.
    EXPECT_EQ(e.owner, "alice");

    // Contacts come in the order they first appear, as a conversation's id or a message's author.
    // Bob's name comes from his conversation and is not cleared by the null in his message;
    // Alice's comes from her message; the bot has none and stays empty.
    std::vector<QString> contacts;
    for (const ExportContact& c : e.contacts)
        contacts.push_back(c.name + "|" + c.displayName);
    EXPECT_EQ(contacts,
              (std::vector<QString>{"bob|Bob", "alice|Alice A", "live:.cid.0123abcd|Cid", "28:bot|", "carol|Carol"}));

    ASSERT_EQ(e.conversations.size(), 4u);
    // partner is an index into contacts: 0 is bob and 4 is carol. The group and the call log are
    // not one-to-one conversations, so they have -1.
    EXPECT_EQ(e.conversations[0].partner, 0);
    EXPECT_EQ(e.conversations[1].partner, -1);
    EXPECT_EQ(e.conversations[1].displayName, "");
    EXPECT_EQ(e.conversations[2].partner, -1);
    EXPECT_EQ(e.conversations[3].partner, 4);

    ASSERT_EQ(e.messages.size(), 4u);
    const ExportMessage& first = e.messages[0];
    // JSON escapes are decoded, the surrogate pair into two QChars, but the markup entity &apos;
    // is kept as it stands in the message.
    EXPECT_EQ(first.content, QStringLiteral("it&apos;s me \u00e9") + QChar(0xD83D) + QChar(0xDE00));
    EXPECT_EQ(first.type, "RichText");
    EXPECT_TRUE(first.hasTime);
    // Seconds since 1970 in UTC, with the fraction dropped: 18449 days * 86400 + 62430 seconds for
    // 17:20:30 gives 1594056030.
    EXPECT_EQ(first.time, 1594056030);
    EXPECT_EQ(first.author, 0);
    EXPECT_EQ(first.conversation, 0);
    EXPECT_EQ(e.messages[1].content, "");
    EXPECT_EQ(e.messages[1].author, 1);
    EXPECT_EQ(e.messages[2].time, 1594056030);
    EXPECT_EQ(e.messages[2].conversation, 1);
    EXPECT_EQ(e.messages[3].type, "Some/NewKind"); // listed as it is
    EXPECT_FALSE(e.messages[3].hasTime);           // listed without a date, not dropped

    // The bytes kept are each message's and each conversation's own, exactly.
    for (const ExportMessage& m : e.messages) {
        // begin is the offset of the opening brace and end is one past the closing brace, so end -
        // begin is the length. The slice must be a complete object: put into a new, minimal
        // export, it parses as one message again.
        const std::string bytes = original.substr(size_t(m.begin), size_t(m.end - m.begin));
        EXPECT_EQ(bytes.front(), '{');
        EXPECT_EQ(bytes.back(), '}');
        EXPECT_NE(bytes.find("\"content\""), std::string::npos) << bytes;
        EXPECT_EQ(Parse(R"({"conversations":[{"MessageList":[)" + bytes + "]}]}").contents.messages.size(), 1u);
    }
    EXPECT_EQ(original.substr(size_t(e.messages[1].begin), 8), R"({"id": ")");
    for (const ExportConversation& c : e.conversations)
        EXPECT_EQ(original.substr(size_t(c.begin), 7), R"({"id": )");
    EXPECT_EQ(original[size_t(e.conversations[3].end - 1)], '}');
    // The end of the last conversation leaves out the white space and brackets that follow it.
    EXPECT_EQ(original.substr(size_t(e.conversations[3].end)), "\n ]}");
}

TEST(ChatExportJson, RefusesWhatIsNotAnExportAndSaysWhy) {
    // A null list of conversations gets the same answer as a missing one, while an object in its
    // place is reported as not being a list.
    const struct {
        const char* name;
        std::string json;
        const char* says;
    } cases[] = {
        {"not JSON", "hello", "is not valid JSON at byte 0"},
        {"cut short", std::string(kExport).substr(0, 700), "ends early"},
        {"bad UTF-8", "{\"conversations\": [{\"MessageList\": [{\"content\": \"a\xff\"}]}]}", "not valid UTF-8"},
        {"a list", "[]", "does not hold a chat export"},
        {"no conversations", R"({"userId": "8:a"})", "no list of conversations"},
        {"conversations null", R"({"conversations": null})", "no list of conversations"},
        {"conversations an object", R"({"conversations": {}})", "are not a list"},
        {"a conversation a string", R"({"conversations": ["x"]})", "other than a message or a conversation"},
        {"messages an object", R"({"conversations": [{"MessageList": {}}]})", "are not a list"},
        {"a message a list", R"({"conversations": [{"MessageList": [[]]}]})", "is not an object"},
        {"a message a number", R"({"conversations": [{"MessageList": [1]}]})", "other than a message"},
        {"text after", R"({"conversations": []} x)", "not valid JSON"},
        {"two lists", R"({"conversations": [{"MessageList": [], "MessageList": []}]})", "two lists of messages"},
    };
    for (const auto& c : cases) {
        const ExportParse parse = Parse(c.json);
        EXPECT_EQ(parse.result, ExportParse::Result::Refused) << c.name;
        EXPECT_TRUE(parse.error.contains(QLatin1String(c.says))) << c.name << ": " << parse.error.toStdString();
        // Nothing read before the error may remain. The text cut at 700 bytes already holds Bob's
        // whole first message, and still no message is returned.
        EXPECT_TRUE(parse.contents.messages.empty()) << c.name;
    }
}

TEST(ChatExportJson, StopsWhenAsked) {
    std::string json = R"({"conversations": [{"id": "8:bob", "MessageList": [)";
    for (int i = 0; i < 10000; ++i)
        json += std::string(i ? "," : "") + R"({"content": "x", "from": "8:bob"})";
    json += "]}]}";
    // The text is parsed twice, so the stopped run works on a copy and the full run starts from
    // the untouched text.
    std::string copy = json;
    const std::atomic<bool> stop{true};
    EXPECT_EQ(ParseChatExport(copy, &stop).result, ExportParse::Result::Stopped);
    std::vector<qint64> progress;
    const ExportParse read = ParseChatExport(json, nullptr, [&](qint64 at) { progress.push_back(at); });
    EXPECT_EQ(read.contents.messages.size(), 10000u);
    // Progress is reported in steps and not per message: 10000 messages give two calls.
    EXPECT_EQ(progress.size(), 2u);
}

TEST(ChatExportJson, ArrivalTimes) {
    // The fraction may have one to seven digits and is cut, not rounded, so 23:59:59.9 stays at
    // second 59. A point without digits or with eight is refused, as is a day the calendar lacks,
    // such as 29 February 2023. The final Z may be missing, but nothing may follow it.
    const struct {
        const char* text;
        bool valid;
        qint64 seconds;
    } cases[] = {
        {"1970-01-01T00:00:00Z", true, 0},
        {"2020-07-06T17:20:30.609Z", true, 1594056030},
        {"2020-07-06T17:20:30.1234567Z", true, 1594056030},
        {"2020-07-06T17:20:30", true, 1594056030},
        {"2024-02-29T23:59:59.9Z", true, 1709251199},
        {"1969-12-31T23:59:59Z", true, -1},
        {"2020-07-06T17:20:30.12345678Z", false, 0},
        {"2020-07-06T17:20:30.Z", false, 0},
        {"2023-02-29T00:00:00Z", false, 0},
        {"2020-13-01T00:00:00Z", false, 0},
        {"2020-07-06 17:20:30Z", false, 0},
        {"2020-07-06T24:00:00Z", false, 0},
        {"2020-07-06T17:20:30Zx", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        qint64 seconds = 0;
        // Validity has to come from the return value, since -1 is a proper time, one second before
        // 1970. The seconds are compared for valid texts alone.
        EXPECT_EQ(ParseArrivalTime(c.text, strlen(c.text), &seconds), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(seconds, c.seconds) << c.text;
        }
    }
}

} // namespace
