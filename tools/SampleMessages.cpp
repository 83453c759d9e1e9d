/*
 * Fills the message rows of chats with random content. TimeOfRow picks a time, and Fill writes the
 * common fields of a row and leaves type, body and edits to FillContent. They all draw from one
 * generator held by reference, so an added, dropped or moved draw changes the rows after it. Each
 * chat remembers its last author and time, which lets a later text quote the message filled before
 * it.
 */
#include "tools/SampleMessages.h"

#include <algorithm>

namespace sample {

std::string Hex(SampleRandom& rng, int digits) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    uint64_t bits = rng.Next();
    for (int i = 0; i < digits; ++i) {
        // One 64-bit draw feeds 16 digits; the second draw covers digits 17 to 32, the most this
        // can fill with random ones.
        if (i == 16)
            bits = rng.Next();
        out += kDigits[bits & 15];
        bits >>= 4;
    }
    return out;
}

int64_t MessageRows::TimeOfRow(int64_t index, int64_t total) {
    const int64_t step = std::max<int64_t>(1, kHistorySpan / std::max<int64_t>(1, total));
    int64_t t = kHistoryStart + kHistorySpan * index / std::max<int64_t>(1, total);
    // The shift stays below step, so neighbours keep their order: 1000 rows lie 189216 seconds
    // apart and move by less than an hour, a million lie 189 apart and move by less than 189.
    t += rng.Below(static_cast<uint32_t>(std::min<int64_t>(step, 3600)));
    // For the first rows this can give a time before kHistoryStart.
    if (rng.PerMille(10))
        t -= rng.Below(2 * 86400); // delivered late: inserted out of time order
    return t;
}

// With author -1 the chat needs at least one member, and it needs at least one chat name in any
// case. The row may be a used one: fields that only some kinds set are reset first, but id is left
// alone.
void MessageRows::Fill(MessageRow& row, Chat& chat, int64_t time, int author) {
    if (author < 0)
        author = rng.PerMille(500) ? 0 : chat.members[rng.Below(static_cast<uint32_t>(chat.members.size()))];
    const bool byOwner = author == 0;
    const Writer& w = writers[author];
    row.convoId = chat.convoId;
    row.chatname.value = chat.chatnames[rng.Below(static_cast<uint32_t>(chat.chatnames.size()))];
    row.chatname.null = false;
    row.author.value = w.skypename;
    row.author.null = false;
    const int dispKind = static_cast<int>(rng.Below(100));
    // Of 100 rows, about 85 show the display name, 8 the account name and 7 are null.
    row.fromDispname.null = dispKind >= 93;
    row.fromDispname.value = dispKind < 85 ? w.displayname : w.skypename;
    const int partnerKind = static_cast<int>(rng.Below(100));
    if (chat.group) {
        row.dialogPartner.value.clear();
        row.dialogPartner.null = partnerKind < 50;
    } else {
        row.dialogPartner.value = partnerKind < 75 ? writers[chat.members[0]].skypename : std::string();
        row.dialogPartner.null = partnerKind >= 90;
    }
    row.timestamp = time;
    row.timestampNull = false;
    row.participantCount = chat.group ? static_cast<int>(chat.members.size()) + 1 : 0;
    row.sendingStatus = byOwner ? 2 : 0;
    row.consumptionStatus = byOwner || rng.PerMille(990) ? 0 : 2;
    row.hasGuid = true;
    for (int i = 0; i < 4; ++i) {
        const uint64_t bits = rng.Next();
        for (int b = 0; b < 8; ++b)
            row.guid[i * 8 + b] = static_cast<uint8_t>(bits >> (8 * b));
    }
    row.crc = static_cast<int64_t>(rng.Next() & 0xffffffffu);
    row.remoteId = static_cast<int64_t>(rng.Next() & 0x7fffffffu);
    row.pkId = rng.Between(1, 9999);
    row.editedBy.SetNull();
    row.editedTimestamp = 0;
    row.callGuid.SetNull();
    row.identities.SetNull();
    row.paramKey = 0;
    row.paramValue = 0;
    row.leavereason = 0;
    row.authorWasLive = false;
    // Must run before the two lines below, or a quote would name this message's own author and
    // time.
    FillContent(row, chat, author, time);
    chat.lastAuthor = author;
    chat.lastTime = time;
}

void MessageRows::FillContent(MessageRow& row, const Chat& chat, int author, int64_t time) {
    std::string& body = row.body.value;
    body.clear();
    row.body.null = false;
    const int kind = static_cast<int>(rng.Below(1000));
    // Of 1000 rows, about 60 are system events, 20 file messages, 20 of type 60, 4 removed and 20
    // edited; the rest are plain texts.
    if (kind < 60) {
        // Calls, joins, leaves and contact requests carry no text.
        static const int kSystemTypes[] = {30, 39, 10, 13, 50};
        row.type = rng.Pick(kSystemTypes);
        row.chatmsgType = row.type == 10 ? 1 : row.type == 13 ? 4 : 18;
        row.body.null = rng.PerMille(700);
        if (row.type == 30 || row.type == 39) {
            row.callGuid = "call-" + Hex(rng, 16);
            row.authorWasLive = true;
            row.paramValue = row.type == 39 ? rng.Between(5, 7200) : 0;
        } else if (row.type == 10) {
            row.identities.value.clear();
            for (int m : chat.members)
                row.identities.value += (row.identities.value.empty() ? "" : " ") + writers[m].skypename;
            row.identities.null = false;
        } else if (row.type == 13) {
            row.leavereason = 6;
        }
        return;
    }
    if (kind < 80) {
        row.type = 68;
        row.chatmsgType = 7;
        AppendFileBody(body, rng);
        return;
    }
    row.type = kind < 100 ? 60 : 61;
    row.chatmsgType = kind < 100 ? 6 : 3;
    if (kind >= 100 && kind < 104) {
        // Removed by its author: the client keeps the row with an empty body.
        row.editedBy = writers[author].skypename;
        row.editedTimestamp = time + rng.Between(5, 600);
        return;
    }
    // Unlike a removed message, an edited one goes on to get its text.
    if (kind < 124) {
        row.editedBy = writers[author].skypename;
        row.editedTimestamp = time + rng.Between(5, 600);
    }
    // Now and then people switch language (friends abroad, forwarded text).
    const int switchKind = static_cast<int>(rng.Below(100));
    const Language language = switchKind < 80   ? chat.language
                              : switchKind < 90 ? Language::English
                                                : static_cast<Language>(rng.Below(int(Language::Count)));
    QuoteSource quote;
    // The first message of a chat has no predecessor, so quote keeps its defaults.
    if (chat.lastAuthor >= 0) {
        quote.author = &writers[chat.lastAuthor].skypename;
        quote.authorName = &writers[chat.lastAuthor].displayname;
        quote.chatname = &chat.chatnames[0];
        quote.timestamp = chat.lastTime;
    }
    AppendChatBody(body, rng, language, PickBodyLength(rng), quote);
}

} // namespace sample
