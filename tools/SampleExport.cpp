/*
 * Generates a sample chat export: a messages.json text, and for the file variant a tar archive
 * with media beside it. ExportJson invents people, then conversations pointing at them, then
 * finished JSON strings for the messages, collected per conversation, and finally joins everything
 * into one document. The JSON is put together by hand, with AppendJson quoting the strings that
 * need it. Random draws follow from the seed in the options, so their order is part of the result.
 */
#include "tools/SampleExport.h"

#include "tools/SampleMedia.h"
#include "tools/SampleNames.h"
#include "tools/SampleRandom.h"
#include "tools/SampleTar.h"
#include "tools/SampleText.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

using namespace sample;

namespace {

// s as a JSON string, quotes included.
void AppendJson(std::string& out, const std::string& s) {
    out += '"';
    for (const unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    out += '"';
}

std::string Field(const char* key, const std::string& value) {
    std::string out = "\"";
    // The key is not escaped, so it must be plain text without quotes or backslashes.
    out += key;
    out += "\": ";
    AppendJson(out, value);
    return out;
}

// 0 to 7 digits of a second, as the download writes them.
std::string ArrivalTime(int64_t seconds, SampleRandom& rng) {
    const int64_t days = seconds / 86400;
    // civil_from_days
    const int64_t z = days + 719468;
    // Counts in 400-year eras of 146097 days whose years begin on 1 March, which puts the leap day
    // last. For 1594056030, days is 18449 and z is 737917, giving era 5, doe 7432, yoe 20 and doy
    // 127, which comes to 2020-07-06. The remaining 62430 seconds are 17:20:30.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the year that began in March, so they belong to the next calendar
    // year.
    const int year = int(yoe + era * 400 + (month <= 2 ? 1 : 0));
    const int64_t rest = seconds % 86400;
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, int(rest / 3600),
                  int(rest / 60 % 60), int(rest % 60));
    std::string out = text;
    const int digits = rng.Between(0, 7);
    // With 0 digits the point is left out too, giving "17:20:30Z".
    if (digits > 0) {
        out += '.';
        for (int i = 0; i < digits; ++i)
            out += char('0' + rng.Below(10));
    }
    return out + 'Z';
}

// The people are borrowed pointers into the vector built in ExportJson, so that vector must not
// grow once conversations exist.
struct Conversation {
    std::string id;
    std::string displayName; // empty: null
    std::vector<const Person*> people;
};

std::string CallBody(SampleRandom& rng) {
    if (rng.PerMille(200))
        return "<partlist type=\"missed\" alt=\"\"><part identity=\"x\"><name>x</name></part></partlist>";
    return "<partlist type=\"ended\" alt=\"\"><part identity=\"x\"><name>x</name><duration>" +
           std::to_string(rng.Between(1, 4000)) + "." + std::to_string(rng.Between(0, 99)) +
           "</duration></part></partlist>";
}

// The messages.json, and with options.media the objects its messages show.
QByteArray ExportJson(const SampleExportOptions& options, SampleMedia* media) {
    // Content and names draw from separately derived streams, so making another person does not by
    // itself use up draws meant for the content.
    SampleRandom rng(SampleRandom::Derive(options.seed, 77));
    NamePool names(SampleRandom::Derive(options.seed, 78));
    const Person owner = names.MakeOwner();
    std::vector<Person> people;
    // At least one contact is made even when 0 are asked for, because the code below uses
    // people[0] and draws from people.size().
    for (int i = 0; i < std::max(options.contacts, 1); ++i)
        people.push_back(names.MakeContact());
    if (options.hostile) {
        // These names hold quotes, backslashes, control characters, markup and non-ASCII bytes, so
        // they exercise both the escaping here and whatever displays the result.
        for (const char* name : {"quote\"back\\slash", "tab\tnew\nline", "<script>alert(1)</script>",
                                 "\xd7\xa9\xd7\x9c", "emoji\xf0\x9f\x98\x80", "live:.cid.0123abcd"}) {
            Person odd;
            odd.skypename = name;
            odd.fullname = std::string("Odd ") + name;
            people.push_back(odd);
        }
    }

    std::vector<Conversation> conversations;
    // Conversation i is the one-to-one chat of person i. The message loop relies on that order
    // when it draws an index below people.size(), so other kinds must be added after these.
    for (const Person& person : people)
        conversations.push_back({"8:" + person.skypename, rng.PerMille(900) ? DisplayName(person, 0) : "", {&person}});
    for (int g = 0; g < std::max(1, int(people.size()) / 10); ++g) {
        Conversation group{"19:" + std::to_string(1000 + g) + "abcdef@thread.skype", "", {}};
        std::string topic;
        AppendWords(topic, rng, Language::English, 3);
        group.displayName = rng.PerMille(700) ? topic : "";
        for (int k = 0; k < 4; ++k)
            group.people.push_back(&people[rng.Below(uint32_t(people.size()))]);
        conversations.push_back(group);
    }
    conversations.push_back({"28:concierge.bot", "Concierge", {&people[0]}});
    conversations.push_back({"48:calllogs", "", {&people[0]}});

    // Messages spread over the conversations, newest first in each.
    std::vector<std::vector<std::string>> lists(conversations.size());
    int64_t time = 1594056030;
    for (int m = 0; m < options.messages; ++m) {
        const size_t c =
            rng.PerMille(600) ? rng.Below(uint32_t(people.size())) : rng.Below(uint32_t(conversations.size()));
        const Conversation& conversation = conversations[c];
        const bool fromOwner = rng.PerMille(450);
        const Person& author =
            fromOwner ? owner : *conversation.people[rng.Below(uint32_t(conversation.people.size()))];
        // One clock runs through all conversations and moves by at least a second per message, so
        // each list fills up oldest first.
        time += rng.Between(1, 900);
        std::string type = "RichText";
        std::string content;
        // The tests form a chain, so each later chance applies only to what the earlier ones left
        // over. In the call log conversation the first test always holds, and no number is drawn
        // for it.
        if (conversation.id == "48:calllogs" || rng.PerMille(20)) {
            type = "Event/Call";
            content = CallBody(rng);
        } else if (rng.PerMille(30)) {
            type = "RichText/UriObject";
            AppendFileBody(content, rng);
        } else if (rng.PerMille(10)) {
            type = "ThreadActivity/AddMember";
            content = "<addmember><eventtime>1</eventtime><initiator>8:" + owner.skypename + "</initiator></addmember>";
        } else {
            AppendChatBody(content, rng, author.language, PickBodyLength(rng), QuoteSource());
            if (rng.PerMille(30))
                content += "<e_m a=\"" + author.skypename + "\" ts_ms=\"1\" t=\"61\"/>";
        }
        std::string references = "null";
        // Chosen by a generator of its own, so a sample without media is the one it always was.
        if (media && type != "Event/Call")
            media->Pick(content, type, references);
        std::string value = "{" + Field("id", std::to_string(1594056030000LL + m)) + ", \"displayName\": ";
        if (rng.PerMille(500))
            AppendJson(value, DisplayName(author, 0));
        else
            value += "null";
        // Now and then the time is a word instead of a date, so a reader has to cope with one it
        // cannot parse.
        value += ", " + Field("originalarrivaltime", rng.PerMille(2) ? "yesterday" : ArrivalTime(time, rng));
        value += ", " + Field("messagetype", type) + ", \"version\": " + std::to_string(1594056030000LL + m);
        value += ", " + Field("content", content) + ", " + Field("conversationid", conversation.id);
        value += ", " + Field("from", "8:" + author.skypename);
        value += rng.PerMille(50) ? ", \"properties\": {\"edittime\": \"1594056099000\"}" : ", \"properties\": null";
        value += ", \"amsreferences\": " + references + "}";
        lists[c].push_back(value);
    }
    // An oversized message without an id, with a number as its time and an unknown type. Being
    // last in its list, it comes out first in conversation 0.
    if (options.hostile)
        lists[0].push_back("{" + Field("content", std::string(20000, 'x') + "<script>alert(1)</script>&lt;b&gt;") +
                           ", " + Field("from", "8:" + people.back().skypename) +
                           ", \"originalarrivaltime\": 12, \"messagetype\": \"Unknown/Kind\", \"properties\": "
                           "{\"deletetime\": \"1\"}}");

    std::string json = "{" + Field("userId", "8:" + owner.skypename) + ", " + Field("exportDate", "2025-04-30T12:00") +
                       ", \"conversations\": [";
    for (size_t c = 0; c < conversations.size(); ++c) {
        const Conversation& conversation = conversations[c];
        json += c ? ",\n" : "\n";
        json += "{" + Field("id", conversation.id) + ", \"displayName\": ";
        if (conversation.displayName.empty())
            json += "null";
        else
            AppendJson(json, conversation.displayName);
        json += ", \"version\": 1594056030, \"properties\": {\"conversationblocked\": false}";
        // rfind with position 0 matches only at the very start, so this is a prefix test for the
        // group ids made above.
        if (conversation.id.rfind("19:", 0) == 0) {
            std::string members = "[";
            for (size_t k = 0; k < conversation.people.size(); ++k)
                members += (k ? ",\"8:" : "\"8:") + conversation.people[k]->skypename + "\"";
            json += ", \"threadProperties\": {\"membercount\": " + std::to_string(conversation.people.size()) + ", " +
                    Field("topic", conversation.displayName) + ", " + Field("members", members + "]") + "}";
        } else {
            json += ", \"threadProperties\": null";
        }
        json += ", \"MessageList\": [";
        const std::vector<std::string>& list = lists[c];
        // Walks backwards to put the newest first: a list of 3 gives k = 2, 1, 0. The decrement
        // after the comparison keeps the unsigned index from wrapping, and an empty list gives no
        // rounds.
        for (size_t k = list.size(); k-- > 0;)
            json += (k + 1 == list.size() ? "\n" : ",\n") + list[k];
        json += "]}";
    }
    json += "]}";
    return QByteArray::fromStdString(json);
}

} // namespace

QByteArray SampleExportJson(const SampleExportOptions& options) {
    SampleMedia media(options.seed);
    // A null pointer switches media off: messages then keep "null" as their amsreferences.
    return ExportJson(options, options.media ? &media : nullptr);
}

void WriteSampleExport(const SampleExportOptions& options) {
    QString error;
    SampleMedia media(options.seed);
    // messages.json stands between two media files, so a reader cannot count on finding it first.
    // Building this list also runs ExportJson, which makes the Pick calls on media.
    std::vector<TarMember> members = {
        {"media/1594056030609-report.pdf", QByteArray(4096, 'p')},
        {"messages.json", ExportJson(options, options.media ? &media : nullptr)},
        {"media/1594056030700-photo.jpg", QByteArray(2048, 'j')},
    };
    // Must come after ExportJson, because the objects belong to the messages it has just
    // generated.
    for (TarMember& member : MediaMembers(media.Objects()))
        members.push_back(std::move(member));
    if (!WriteTar(options.path, members, &error))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(options.path, error).toStdString());
}
