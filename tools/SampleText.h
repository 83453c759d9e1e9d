#pragma once

#include "tools/SampleRandom.h"

#include <string>

// Message bodies as the client stores them: XML-escaped text with its emoticon, link and quote markup.
namespace sample {

enum class Language { English, German, Greek, Russian, Turkish, Japanese, Chinese, Count };

// UTF-16 code units of a UTF-8 text (characters outside the BMP count twice).
int Utf16Length(const std::string& utf8);

// Appends s with &, <, >, ", ' written as the client's entities.
void AppendEscaped(std::string& out, const std::string& s);

// A body length in UTF-16 units of plain text: mostly short, a few long. With entities and markup the
// stored bodies average about 50 units.
int PickBodyLength(SampleRandom& rng);

struct QuoteSource {
    const std::string* author = nullptr; // a participant to quote; nullptr: no quote
    const std::string* authorName = nullptr;
    const std::string* chatname = nullptr;
    int64_t timestamp = 0;
};

// Appends a chat message body of about targetUnits UTF-16 units in the given language, sometimes with
// emoticons, links, entities, emoji, line breaks or a quote of an earlier message.
void AppendChatBody(std::string& out, SampleRandom& rng, Language language, int targetUnits, const QuoteSource& quote);

// The body of a file transfer message.
void AppendFileBody(std::string& out, SampleRandom& rng);

// Plain words of a language (unescaped), for names of groups and the like.
void AppendWords(std::string& out, SampleRandom& rng, Language language, int words);

} // namespace sample
