#include "archive/ExportSplice.h"

#include <algorithm>
#include <cstring>

namespace {

// The cuts for one conversation's list: the indices of its messages still in the file, in file order.
void CutsOfList(const ChatExport& contents, const std::vector<bool>& removed, const std::vector<size_t>& list,
                ExportCuts& cuts) {
    const std::vector<ExportMessage>& messages = contents.messages;
    const size_t last = list.size() - 1;
    for (size_t i = 0; i < list.size();) {
        if (!removed[list[i]]) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < last && removed[list[j + 1]])
            ++j;
        if (i > 0) // ", removed…" after a kept value
            cuts.emplace_back(messages[list[i - 1]].end, messages[list[j]].end);
        else if (j < last) // "removed…, " before the first kept one
            cuts.emplace_back(messages[list[i]].begin, messages[list[j + 1]].begin);
        else // the whole list's values
            cuts.emplace_back(messages[list[i]].begin, messages[list[j]].end);
        i = j + 1;
    }
}

} // namespace

ExportCuts CutsFor(const ChatExport& contents, const std::vector<bool>& removed) {
    ExportCuts cuts;
    std::vector<size_t> list;
    const std::vector<ExportMessage>& messages = contents.messages;
    // A conversation's messages lie together, in file order; those already gone are not in the file.
    for (size_t first = 0; first < messages.size();) {
        list.clear();
        size_t next = first;
        for (; next < messages.size() && messages[next].conversation == messages[first].conversation; ++next)
            if (!messages[next].gone)
                list.push_back(next);
        if (!list.empty())
            CutsOfList(contents, removed, list, cuts);
        first = next;
    }
    return cuts;
}

void LeaveOut(std::string& json, const ExportCuts& cuts) {
    size_t to = cuts.empty() ? json.size() : size_t(cuts.front().first);
    for (size_t k = 0; k < cuts.size(); ++k) {
        const size_t from = size_t(cuts[k].second);
        const size_t until = k + 1 < cuts.size() ? size_t(cuts[k + 1].first) : json.size();
        std::memmove(json.data() + to, json.data() + from, until - from);
        to += until - from;
    }
    json.resize(to);
}

std::string WithoutMessages(const std::string& original, const ChatExport& contents, const std::vector<bool>& removed) {
    std::string json = original;
    LeaveOut(json, CutsFor(contents, removed));
    return json;
}

ChatExport AfterCuts(const ChatExport& contents, const std::vector<bool>& removed, const ExportCuts& cuts) {
    // An offset moves back by the length of every cut that ends at or before it.
    std::vector<qint64> ends(cuts.size());
    std::vector<qint64> before(cuts.size() + 1, 0);
    for (size_t k = 0; k < cuts.size(); ++k) {
        ends[k] = cuts[k].second;
        before[k + 1] = before[k] + (cuts[k].second - cuts[k].first);
    }
    const auto moved = [&](qint64 offset) {
        const size_t passed = size_t(std::upper_bound(ends.begin(), ends.end(), offset) - ends.begin());
        return offset - before[passed];
    };
    ChatExport after = contents;
    for (ExportConversation& conversation : after.conversations) {
        conversation.begin = moved(conversation.begin);
        conversation.end = moved(conversation.end);
    }
    for (size_t i = 0; i < after.messages.size(); ++i) {
        ExportMessage& message = after.messages[i];
        if (message.gone)
            continue;
        if (removed[i]) {
            message = ExportMessage{};
            message.conversation = contents.messages[i].conversation;
            message.objectsEnd = contents.messages[i].objectsEnd; // the next message's run starts there
            message.gone = true;
            continue;
        }
        message.begin = moved(message.begin);
        message.end = moved(message.end);
    }
    return after;
}
