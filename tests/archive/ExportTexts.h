#pragma once

#include <string>

// A small chat export's messages.json in the ways people's files hold it: bob and carol each in a one-to-one
// conversation with the owner and both in a group; seven messages, four of them bob's.
enum class JsonStyle {
    Compact,      // one line
    Windows,      // a byte-order mark, CR LF line ends, indented
    Escapes,      // \u escapes, a pair for an emoji among them, and an escaped backslash before a 'u'
    LoneSurrogate // cut emoji: escapes of half a pair
};

inline std::string Message(const std::string& from, const std::string& name, int minute, const std::string& content) {
    return R"({"id":")" + std::to_string(minute) + R"(","displayName":")" + name +
           R"(","originalarrivaltime":"2026-03-01T10:)" + (minute < 10 ? "0" : "") + std::to_string(minute) +
           R"(:00.000Z","messagetype":"RichText","contenttype":"text","content":")" + content + R"(","from":"8:)" +
           from + R"("})";
}

// The text laid out with line ends and indentation outside its strings.
inline std::string Indented(const std::string& compact, const std::string& lineEnd) {
    std::string out, indent;
    bool inString = false, escaped = false;
    for (const char c : compact) {
        if (inString) {
            out += c;
            inString = escaped || c != '"';
            escaped = !escaped && c == '\\';
            continue;
        }
        if (c == '}' || c == ']') {
            indent.resize(indent.size() - 4);
            out += lineEnd + indent;
        }
        out += c;
        if (c == '{' || c == '[') {
            indent += "    ";
            out += lineEnd + indent;
        } else if (c == ',') {
            out += lineEnd + indent;
        } else if (c == ':') {
            out += ' ';
        }
        inString = c == '"';
    }
    return out + lineEnd;
}

inline std::string ExportText(JsonStyle style) {
    const bool escapes = style == JsonStyle::Escapes, lone = style == JsonStyle::LoneSurrogate;
    const std::string carolSays = escapes ? R"(caf\u00e9 \ud83d\ude00 \"q\" \\u0041)" : lone ? R"(cut \ud83d)" : "hi";
    const std::string bobSays = escapes ? R"(\u00e9\n\t\/)" : lone ? R"(\udc00\ud83d\u0041)" : "hello";
    const std::string carol = escapes ? R"(Caro\u006C)" : lone ? R"(Carol \ude00)" : "Carol";
    const std::string compact =
        R"({"userId":"8:me","exportDate":"2026-03-02T00:00","conversations":[{"id":"8:bob","displayName":"Bob",)"
        R"("MessageList":[)" +
        Message("bob", "Bob", 3, bobSays) + "," + Message("me", "Me", 2, "yes") + "," + Message("bob", "Bob", 1, "q") +
        R"(]},{"id":"8:carol","displayName":")" + carol + R"(","MessageList":[)" +
        Message("carol", carol, 5, carolSays) + "," + Message("me", "Me", 4, "ok") +
        R"(]},{"id":"19:abc@thread.skype","displayName":"Group","MessageList":[)" +
        Message("carol", carol, 7, "later") + "," + Message("bob", "Bob", 6, bobSays) + "]}]}";
    if (style == JsonStyle::Windows)
        return "\xEF\xBB\xBF" + Indented(compact, "\r\n");
    return compact + "\n";
}
