// The messages of a chat export, listed as a database's are.
#include "single_entries/Loader.h"

#include "archive/ChatExport.h"
#include "markup/ConversionThread.h"
#include "markup/QuickReading.h"

#include <algorithm>
#include <limits>

void MessageLoader::LoadFromExport(const std::atomic<bool>& stop, const std::function<void(int count)>& progress) {
    const ChatExport& source = *snapshot.chatExport;
    std::vector<MessageData>& records = result.records;
    records.reserve(source.messages.size());
    MarkupConversionThread conversion(
        [&records](int index, QString& text) { TakeInto(records[size_t(index)].body, text); });
    // Each person of the export resolved once, as an author (the shown account's own contacts) and as a partner.
    std::vector<int> authors(source.contacts.size(), -2);
    std::vector<int> partners(source.contacts.size(), -2);
    const auto resolve = [&](std::vector<int>& cache, int person, bool own) {
        int& position = cache[size_t(person)];
        if (position == -2)
            position = ResolveContact(source.contacts[size_t(person)].name, own);
        return position;
    };
    // The owner's place among the export's people, found once rather than compared for every message.
    int owner = -1;
    for (size_t person = 0; person < source.contacts.size() && owner < 0; ++person)
        if (source.contacts[person].name == snapshot.accountName)
            owner = int(person);
    int count = 0;
    for (size_t i = 0; i < source.messages.size(); ++i) {
        if (stop.load(std::memory_order_relaxed))
            break;
        const ExportMessage& message = source.messages[i];
        // Listed by the stored text, as a database's messages are.
        if (message.content.isEmpty())
            continue;
        // A time past what the list holds is kept at its end; no time at all shows as no date.
        const qint32 timestamp =
            message.hasTime ? qint32(std::clamp<qint64>(message.time, -1, std::numeric_limits<qint32>::max())) : -1;
        if (snapshot.useRange &&
            (!message.hasTime || timestamp <= snapshot.startBound || timestamp >= snapshot.endBound))
            continue;
        MessageData& record = records.emplace_back();
        // Shared with the export until its text differs from what is stored.
        const QuickReading reading = ReadQuickly(message.content, record.body);
        if (reading != QuickReading::Read)
            record.body = message.content;
        if (reading == QuickReading::ForParser)
            conversion.Add(int(records.size() - 1), record.body);
        // Its place in the export: what a deletion names.
        record.id = qint64(i);
        record.hasId = true;
        record.timestamp = timestamp;
        if (message.author >= 0) {
            record.authorContact = resolve(authors, message.author, true);
            const int partner =
                message.conversation >= 0 ? source.conversations[size_t(message.conversation)].partner : -1;
            // As in a database: the partner is named for the messages the owner sent.
            if (partner >= 0 && message.author == owner)
                record.partnerContact = resolve(partners, partner, false);
        }
        if (count % kProgressEvery == 0)
            progress(count);
        ++count;
    }
    if (!stop.load(std::memory_order_relaxed))
        conversion.Finish();
}
