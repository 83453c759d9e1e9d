/*
 * Builds fixed sets of contacts and message rows whose names, texts and times are awkward to
 * quote, match, parse or show. Each row starts as a plain one with author, chat and time filled
 * in, and some then have single fields emptied or set to null. No random numbers are drawn and no
 * state is kept between calls. The row with the wide id has a function of its own, so the caller
 * can place it after the others.
 */
#include "tools/SampleHostile.h"

#include <cctype>

namespace sample {

namespace {

MessageRow Row(const std::string& author, const std::string& partner, const std::string& chatname, int64_t convoId,
               int64_t time, const std::string& body) {
    MessageRow row;
    row.convoId = convoId;
    row.chatname = chatname;
    row.author = author;
    row.fromDispname = author;
    row.dialogPartner = partner;
    row.timestamp = time;
    row.body = body;
    return row;
}

std::string LongBody() {
    std::string body;
    const std::string pieces[] = {"Lorem ipsum dolor sit amet, ",
                                  "Größe über alles, ",
                                  "Ελληνικά κείμενα, ",
                                  "текст по-русски, ",
                                  "ılık İstanbul, ",
                                  "日本語のテキスト、",
                                  "😀👍 ",
                                  "&lt;tag&gt; &amp; &apos;quote&apos; "};
    // No piece needs more than 3 UTF-8 bytes per UTF-16 unit (an emoji takes 4 bytes for 2 units),
    // so 60000 bytes always yield the 20000 units wanted.
    for (int i = 0; body.size() < 60000; ++i)
        body += pieces[i % 8];
    // Exactly 20000 UTF-16 units: cut on a character boundary, counting the emoji twice.
    std::string out;
    int units = 0;
    for (size_t i = 0; i < body.size() && units < 20000;) {
        const unsigned char c = static_cast<unsigned char>(body[i]);
        // The lead byte tells the length of the character: 'ö' starts with 0xC3 and takes 2 bytes,
        // an emoji with 0xF0 and takes 4. This holds only while i stands on a lead byte, which
        // advancing by len ensures.
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        const int u = len == 4 ? 2 : 1;
        // An emoji met at 19999 units would make 20001, so a one-unit 'x' fills the last place
        // instead of half a surrogate pair.
        if (units + u > 20000) {
            out += 'x';
            ++units;
            break;
        }
        out.append(body, i, len);
        units += u;
        i += len;
    }
    return out;
}

} // namespace

std::vector<HostilePerson> HostilePeople(const std::string& owner) {
    std::string ownerVariant = owner;
    bool startOfWord = true;
    // Capitalises each word start, so that anna.smith becomes Anna.Smith, equal to the owner only
    // when case is ignored.
    for (char& c : ownerVariant) {
        if (startOfWord)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        startOfWord = !std::isalnum(static_cast<unsigned char>(c));
    }
    // Some entries work as pairs: in LIKE, the _ of under_score also matches underXscore, the % of
    // 100%sure also matches 100xsure, and a prefix match on john also finds johnny.
    return {
        {"o'brien", SqlText("Conan O'Brien")},
        {"say\"cheese\"", SqlText("Say \"Cheese\"")},
        {"under_score", SqlText("Under Score")},
        {"underXscore", SqlText("Under X Score")},
        {"100%sure", SqlText("100% Sure")},
        {"100xsure", SqlText("100x Sure")},
        {"comma,name", SqlText("Comma, Name")},
        {"semi;colon", SqlText("Semi; Colon")},
        {"slash/name", SqlText("Slash/Name")},
        {"dollar$sign", SqlText("Dollar $ Sign")},
        {"select", SqlText("select * from Contacts")},
        {"Messages", SqlText("Messages")},
        {"author", SqlText("author")},
        {"NULL", SqlText("NULL")},
        {"' or '1'='1", SqlText("' or '1'='1")},
        {"x'); DROP TABLE Messages; --", SqlText("Robert'); DROP TABLE Contacts;--")},
        {"john", SqlText("John")},
        {"johnny", SqlText("Johnny")},
        {ownerVariant, SqlText("Owner's Twin")},
        {"space name ", SqlText(" spaced ")},
        {"ünïcødé.名前", SqlText("<b>Bold</b> &amp; co")},
        {"empty.display", SqlText("")},
        {"null.display", SqlText()},
    };
}

std::vector<MessageRow> HostileRows(const std::string& owner, const std::string& partner, const std::string& chatname,
                                    int64_t convoId, int64_t time) {
    std::vector<MessageRow> rows;
    MessageRow row = Row(partner, partner, chatname, convoId, time, "no time at all");
    row.timestampNull = true;
    rows.push_back(row);
    rows.push_back(Row(owner, partner, chatname, convoId, -31536000, "a year before 1970"));
    rows.push_back(Row(partner, partner, chatname, convoId, 0, "exactly at 1970"));
    // 4102444800 is above 2147483647, the signed 32-bit maximum, but below 2^32, so an unsigned
    // 32-bit field would still hold it.
    rows.push_back(Row(owner, partner, chatname, convoId, 4102444800LL, "in 2100, beyond 32 bits"));
    row = Row(partner, partner, chatname, convoId, time + 1, "nobody wrote this");
    row.author.SetNull();
    row.fromDispname.SetNull();
    rows.push_back(row);
    row = Row(partner, partner, chatname, convoId, time + 2, "an empty author wrote this");
    row.author = "";
    row.fromDispname = "";
    rows.push_back(row);
    rows.push_back(Row(partner, partner, chatname, convoId, time + 3, LongBody()));
    rows.push_back(
        Row(owner, partner, chatname, convoId, time + 4,
            "He said \"yes\", then \"no\".\r\nSecond line, with a comma; a semicolon\r\nand \"\"doubled\"\""));
    // The doubly escaped ampersand tells one round of entity decoding from two: one leaves an
    // entity, two leave a bare ampersand.
    rows.push_back(Row(partner, partner, chatname, convoId, time + 5,
                       "It's 5 o'clock &apos; &amp;amp; &#39; &#x1F600; <unknown>tag</unknown> &lt;b&gt;"));
    rows.push_back(Row(owner, partner, chatname, convoId, time + 6, "'); DELETE FROM Messages; --"));
    rows.push_back(Row(partner, partner, chatname, convoId, time + 7, "tab\there, comma, \"quote\"\r\n"));
    rows.push_back(Row(owner, partner, chatname, convoId, time + 8, " "));
    // Chat names that do not follow the usual form.
    const char* const oddChats[] = {"", "#only.first", "#a.b/$c.d", "no.hash/$x;1", "#/$;", "#a/b/$c;d/e"};
    // Seconds 1 to 8 are taken above; the six chat names get 9 to 14, which leaves 15 for the last
    // row.
    int i = 9;
    for (const char* chat : oddChats)
        rows.push_back(Row(partner, "", chat, convoId, time + i++, std::string("chat name ") + chat));
    row = Row(partner, "", "", convoId, time + i, "no chat name");
    row.chatname.SetNull();
    row.dialogPartner.SetNull();
    rows.push_back(row);
    return rows;
}

MessageRow HostileWideIdRow(const std::string& owner, const std::string& partner, const std::string& chatname,
                            int64_t convoId, int64_t time) {
    MessageRow row = Row(owner, partner, chatname, convoId, time, "my id needs more than 32 bits");
    // Cut to a signed 32-bit integer, this id would turn into -2147483641.
    row.id = 2147483655LL; // 2^31 + 7
    return row;
}

} // namespace sample
