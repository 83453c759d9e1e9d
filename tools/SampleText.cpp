/*
 * Builds message bodies in the stored markup from fixed word lists and the caller's random
 * generator. AppendChatBody and AppendFileBody make whole bodies; they append to the string they
 * are given and put names and words through AppendEscaped on the way. Length is counted on the raw
 * words, with flat estimates for markup. The generator moves on with each draw, so the number and
 * order of draws and the order of the list entries decide what a seed yields.
 */
#include "tools/SampleText.h"

namespace sample {

namespace {

// Words and short phrases per language; Japanese and Chinese are written without spaces.
const char* const kEnglish[] = {
    "ok",      "yes",   "no",           "hi",         "hey",        "thanks",  "sure",     "see you", "tomorrow",
    "tonight", "later", "lol",          "I think",    "don't",      "can't",   "it's",     "I'm",     "what",
    "about",   "the",   "meeting",      "report",     "call",       "me",      "when",     "you",     "are",
    "free",    "just",  "sent",         "file",       "please",     "check",   "again",    "maybe",   "sounds good",
    "great",   "sorry", "running late", "at home",    "office",     "lunch",   "coffee",   "weekend", "plans",
    "a & b",   "<3",    "x > y",        "price < 10", "\"quoted\"", "100%",    "and",      "or",      "but",
    "because", "there", "here",         "ticket",     "deadline",   "Friday",  "Monday",   "project", "budget",
    "let's",   "go",    "train",        "flight",     "hotel",      "picture", "birthday", "party",   "call me",
    "busy",    "now",   "yep",          "nope",       "fine",       "cool",    "exactly",  "agreed",  "interesting",
    "haha",
};
const char* const kGerman[] = {
    "ja",         "nein",         "danke",          "bis später", "morgen",      "heute",   "Grüße",     "schön",
    "übermorgen", "Straße",       "groß",           "Mädchen",    "Bäckerei",    "Tschüss", "genau",     "vielleicht",
    "Frühstück",  "Überraschung", "natürlich",      "bitte",      "gemütlich",   "Fußball", "ich",       "du",
    "wir",        "sind",         "gleich",         "da",         "Besprechung", "Zug",     "verspätet", "Schlüssel",
    "müde",       "Wochenende",   "Öffnungszeiten", "klar",       "und",         "oder",    "aber",      "weiß",
};
const char* const kGreek[] = {
    "καλημέρα", "ναι",     "όχι",    "ευχαριστώ", "αύριο",   "σήμερα", "τι κάνεις", "καλά",  "εντάξει", "φίλε",
    "σπίτι",    "δουλειά", "καφέ",   "θάλασσα",   "Σάββατο", "ωραία",  "σε",        "βλέπω", "και",     "αλλά",
    "γειά σου", "ψάρι",    "ταξίδι", "μήνυμα",    "ώρα",     "ΟΔΟΣ",   "Αθήνα",     "πού",   "είσαι",   "τέλεια",
};
const char* const kRussian[] = {
    "привет", "да",   "нет",        "спасибо", "завтра",     "сегодня", "как дела", "хорошо", "ладно",     "дом",
    "работа", "кофе", "встреча",    "позвони", "пожалуйста", "ещё",     "Москва",   "поезд",  "опаздываю", "и",
    "но",     "ёжик", "объявление", "съесть",  "ПРИВЕТ",     "щи",      "мы",       "вы",     "там",       "здесь",
};
// Holds both the dotted and the dotless i, in capitals too, where simple case folding goes wrong.
const char* const kTurkish[] = {
    "merhaba",    "evet",  "hayır", "teşekkürler", "yarın", "bugün",     "nasılsın", "iyi", "tamam",  "İstanbul",
    "ışık",       "ılık",  "İzmir", "çay",         "şimdi", "görüşürüz", "iş",       "ev",  "ağaç",   "güzel",
    "DİYARBAKIR", "kızım", "sığır", "ve",          "ama",   "öğle",      "yemeği",   "çok", "sağ ol", "İyi geceler",
};
const char* const kJapanese[] = {
    "こんにちは",   "ありがとう", "はい",     "いいえ",   "明日",     "今日",       "会議", "よろしく",
    "お疲れ様です", "了解",       "東京",     "電車",     "遅れます", "駅の前",     "私の", "ですね",
    "カタカナ",     "ｶﾀｶﾅ",       "ラーメン", "また後で", "おはよう", "すみません", "、",   "。",
};
// Two of the entries lie outside the BMP and take four bytes in UTF-8 but two units in
// Utf16Length.
const char* const kChinese[] = {
    "你好", "谢谢", "是",   "不是", "明天",   "今天", "开会", "好的", "北京", "火车", "晚点",
    "吃饭", "再见", "朋友", "工作", "没问题", "𠀋",   "𡈽",   "，",   "。",   "中文",
};
// Some entries are sequences of several code points: a flag, a skin tone, a family held together
// by joiners.
const char* const kEmoji[] = {"😀", "😂", "👍", "🎉", "❤️", "🙈", "🚀", "😅", "👋🏽", "🇩🇪", "☕", "👨‍👩‍👧"};

struct Smiley {
    const char* type;
    const char* text;
};
const Smiley kSmileys[] = {{"smile", ":)"},    {"sad", ":("},    {"laugh", ":D"},       {"wink", ";)"},
                           {"cool", "(cool)"}, {"heart", "(h)"}, {"tongueout", ":P"},   {"surprised", ":O"},
                           {"rofl", "(rofl)"}, {"yes", "(y)"},   {"coffee", "(coffee)"}};

const char* const kHosts[] = {"www.example.com", "example.org", "news.example.net", "maps.example.com"};
const char* const kFiles[] = {"photo.jpg",         "IMG_2041.JPG",      "report final (2).docx",
                              "Präsentation.pptx", "notes & ideas.txt", "архив.zip",
                              "写真.png"};

// Taking the array by reference lets the compiler supply N, so the count cannot drift from the
// list.
template <size_t N> const char* const* WordsOf(const char* const (&words)[N], size_t& count) {
    count = N;
    return words;
}

const char* const* Words(Language language, size_t& count) {
    switch (language) {
    case Language::German:
        return WordsOf(kGerman, count);
    case Language::Greek:
        return WordsOf(kGreek, count);
    case Language::Russian:
        return WordsOf(kRussian, count);
    case Language::Turkish:
        return WordsOf(kTurkish, count);
    case Language::Japanese:
        return WordsOf(kJapanese, count);
    case Language::Chinese:
        return WordsOf(kChinese, count);
    default:
        return WordsOf(kEnglish, count);
    }
}

bool Spaced(Language language) {
    return language != Language::Japanese && language != Language::Chinese;
}

void AppendLink(std::string& out, SampleRandom& rng) {
    std::string url = "https://";
    url += rng.Pick(kHosts);
    url += "/p/" + std::to_string(rng.Below(100000)) + "?id=" + std::to_string(rng.Below(1000)) + "&lang=en";
    std::string escaped;
    AppendEscaped(escaped, url);
    out += "<a href=\"" + escaped + "\">" + escaped + "</a>";
}

// All three pointers of the quote are dereferenced, so authorName and chatname must be set
// whenever author is.
void AppendQuote(std::string& out, SampleRandom& rng, Language language, const QuoteSource& quote) {
    std::string name, author, chat, text;
    AppendEscaped(name, *quote.authorName);
    AppendEscaped(author, *quote.author);
    AppendEscaped(chat, *quote.chatname);
    // Left raw here and escaped once when it is appended below.
    AppendWords(text, rng, language, rng.Between(2, 8));
    const std::string stamp = std::to_string(quote.timestamp);
    out += "<quote author=\"" + author + "\" authorname=\"" + name + "\" conversation=\"" + chat + "\" guid=\"x" +
           std::to_string(rng.Next() & 0xffffffffu) + "\" timestamp=\"" + stamp + "\"><legacyquote>[" + stamp + "] " +
           name + ": </legacyquote>";
    AppendEscaped(out, text);
    out += "<legacyquote>\n\n&lt;&lt;&lt; </legacyquote></quote>";
}

} // namespace

// Counts lead bytes and skips continuation bytes, so the text must be valid UTF-8. The bytes C3 A9
// (é) give 1; F0 9F 98 80 (😀) give 2, because a lead byte from F0 up starts a character that needs
// a surrogate pair.
int Utf16Length(const std::string& utf8) {
    int units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

// Each source character is looked at once, so the & of an entity just written is not escaped
// again. Going byte by byte works for UTF-8, where the bytes of a multi-byte character never equal
// these ASCII signs. s must not be the same string as out, which grows during the loop.
void AppendEscaped(std::string& out, const std::string& s) {
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
}

// One draw picks the band, a second the length in it: 66% get 2 to 28 units, 28% get 29 to 80,
// 5.2% get 81 to 250 and 0.8% get 251 to 1200.
int PickBodyLength(SampleRandom& rng) {
    const int kind = static_cast<int>(rng.Below(1000));
    if (kind < 660)
        return rng.Between(2, 28);
    if (kind < 940)
        return rng.Between(29, 80);
    if (kind < 992)
        return rng.Between(81, 250);
    return rng.Between(251, 1200);
}

void AppendWords(std::string& out, SampleRandom& rng, Language language, int words) {
    size_t count = 0;
    const char* const* list = Words(language, count);
    for (int i = 0; i < words; ++i) {
        if (i && Spaced(language))
            out += ' ';
        out += list[rng.Below(static_cast<uint32_t>(count))];
    }
}

// Adds pieces until the running count reaches targetUnits, so the last piece may overshoot: with 5
// wanted, a first piece of "sounds good" ends the body at 11. A quote goes in front and is not
// counted.
void AppendChatBody(std::string& out, SampleRandom& rng, Language language, int targetUnits, const QuoteSource& quote) {
    size_t count = 0;
    const char* const* list = Words(language, count);
    // out may already hold text, so whether anything was added is judged from this length.
    const size_t start = out.size();
    if (quote.author && rng.PerMille(15))
        AppendQuote(out, rng, language, quote);
    // Counted on the raw text: entities and markup make the stored body a little longer, as in real data.
    int units = 0;
    bool first = true;
    while (units < targetUnits) {
        // One draw from 0 to 999 picks the kind: 12 values give an emoticon, 4 a link, 8 an emoji,
        // 4 a line break and the rest a word. A line break drawn as the first piece falls through
        // to a word.
        const int extra = static_cast<int>(rng.Below(1000));
        std::string piece;
        if (extra < 12) {
            const Smiley& s = rng.Pick(kSmileys);
            piece = std::string("<ss type=\"") + s.type + "\">";
            AppendEscaped(piece, s.text);
            piece += "</ss>";
            units += 2;
        } else if (extra < 16) {
            AppendLink(piece, rng);
            // A flat estimate for the link, whatever length its URL turns out to have.
            units += 40;
        } else if (extra < 24) {
            piece = rng.Pick(kEmoji);
            units += 2;
        } else if (extra < 28 && !first) {
            piece = "\n";
            units += 1;
        } else {
            const std::string word = list[rng.Below(static_cast<uint32_t>(count))];
            AppendEscaped(piece, word);
            units += Utf16Length(word);
        }
        // The separator counts as a unit: "hi" and "you" make 2 + 1 + 3 = 6. None is put next to a
        // line break. out.back() is valid because a piece has been appended once first is false.
        if (!first && Spaced(language) && piece != "\n" && out.back() != '\n')
            out += ' ', ++units;
        out += piece;
        first = false;
    }
    // Reached with a target of 0 or less and no quote, so that the body is still not empty.
    if (out.size() == start)
        out += "ok";
}

void AppendFileBody(std::string& out, SampleRandom& rng) {
    std::string name;
    // Escaped once and used in both places, so an & in a file name breaks neither the attribute
    // nor the element.
    AppendEscaped(name, rng.Pick(kFiles));
    const std::string size = std::to_string(rng.Between(1000, 9000000));
    out += "<files alt=\"sent file &quot;" + name + "&quot;\"><file size=\"" + size + "\" index=\"0\" tid=\"" +
           std::to_string(rng.Next() & 0x7fffffff) + "\">" + name + "</file></files>";
}

} // namespace sample
