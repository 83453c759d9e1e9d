/*
 * Chooses messages of an export as one flag per message, in the order of contents.messages, by
 * person and time or by index. Messages already gone are never flagged: HistoryOf passes over
 * them, while MessagesAt drops the whole choice.
 */
#include "archive/ExportHistory.h"

#include <algorithm>

std::vector<bool> HistoryOf(const ChatExport& contents, const QString& name,
                            const std::optional<std::pair<qint64, qint64>>& between) {
    std::vector<bool> flags(contents.messages.size(), false);
    int person = -1;
    for (size_t k = 0; k < contents.contacts.size() && person < 0; ++k)
        if (contents.contacts[k].name == name)
            person = int(k);
    if (person < 0)
        return flags;
    std::vector<bool> withPerson(contents.conversations.size(), false);
    for (size_t k = 0; k < contents.conversations.size(); ++k)
        withPerson[k] = contents.conversations[k].partner == person;
    for (size_t i = 0; i < contents.messages.size(); ++i) {
        const ExportMessage& message = contents.messages[i];
        if (message.gone)
            continue;
        // Takes what the person wrote in any conversation, and both sides of their one-to-one
        // conversation.
        const bool ours =
            message.author == person || (message.conversation >= 0 && withPerson[size_t(message.conversation)]);
        if (!ours)
            continue;
        // Both bounds are exclusive: 100 and 200 take 101 to 199. Given a range, a message without
        // a time is left out.
        if (between && !(message.hasTime && message.time > between->first && message.time < between->second))
            continue;
        flags[i] = true;
    }
    return flags;
}

std::vector<bool> MessagesAt(const ChatExport& contents, const std::vector<qint64>& indices) {
    std::vector<bool> flags(contents.messages.size(), false);
    for (const qint64 index : indices) {
        if (index < 0 || index >= qint64(flags.size()) || contents.messages[size_t(index)].gone)
            return {};
        // An index given twice sets the same flag, so CountOf counts it once.
        flags[size_t(index)] = true;
    }
    return flags;
}

qint64 CountOf(const std::vector<bool>& flags) {
    return qint64(std::count(flags.begin(), flags.end(), true));
}
