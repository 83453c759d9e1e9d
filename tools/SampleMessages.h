#pragma once

#include "tools/ClientSchema.h"
#include "tools/SampleRandom.h"
#include "tools/SampleText.h"

#include <cstdint>
#include <string>
#include <vector>

// The message rows of an account's chats: who writes when, of which kind, with which text.
namespace sample {

constexpr int64_t kHistoryStart = 1230768000; // 2009-01-01
constexpr int64_t kHistorySpan = 6LL * 365 * 86400;

// Someone who can write in this account's database: the owner (index 0) or a contact.
struct Writer {
    std::string skypename;
    std::string displayname;
    Language language = Language::English;
};

struct Chat {
    int64_t convoId = 0;
    bool group = false;
    std::vector<int> members; // writers other than the owner
    std::vector<std::string> chatnames;
    Language language = Language::English;
    int lastAuthor = -1;
    int64_t lastTime = 0;
};

// digits lowercase hexadecimal digits.
std::string Hex(SampleRandom& rng, int digits);

// Fills rows from the account's random stream, so that a seed gives the same rows.
class MessageRows {
public:
    MessageRows(SampleRandom& rng, const std::vector<Writer>& writers) : rng(rng), writers(writers) {}

    // The time of row index of total: spread evenly over the history, a few delivered late.
    int64_t TimeOfRow(int64_t index, int64_t total);
    // author: a writer index, or -1 for the owner half of the time and a member otherwise.
    void Fill(MessageRow& row, Chat& chat, int64_t time, int author = -1);

private:
    void FillContent(MessageRow& row, const Chat& chat, int author, int64_t time);

    SampleRandom& rng;
    const std::vector<Writer>& writers;
};

} // namespace sample
