#include "archive/ExportSplice.h"

#include <utility>

namespace {

using Span = std::pair<qint64, qint64>; // [begin, end) of the bytes to leave out

// The bytes to leave out of one conversation's list, messages first..last of contents (one list, in file order).
void CutsOfList(const ChatExport& contents, const std::vector<bool>& removed, size_t first, size_t last,
                std::vector<Span>& cuts) {
    const std::vector<ExportMessage>& messages = contents.messages;
    for (size_t i = first; i <= last;) {
        if (!removed[i]) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j + 1 <= last && removed[j + 1])
            ++j;
        if (i > first)
            cuts.emplace_back(messages[i - 1].end, messages[j].end); // ", removed…" after a kept value
        else if (j < last)
            cuts.emplace_back(messages[i].begin, messages[j + 1].begin); // "removed…, " before the first kept one
        else
            cuts.emplace_back(messages[i].begin, messages[j].end); // the whole list's values
        i = j + 1;
    }
}

} // namespace

std::string WithoutMessages(const std::string& original, const ChatExport& contents, const std::vector<bool>& removed) {
    std::vector<Span> cuts;
    const std::vector<ExportMessage>& messages = contents.messages;
    for (size_t first = 0; first < messages.size();) {
        size_t last = first;
        while (last + 1 < messages.size() && messages[last + 1].conversation == messages[first].conversation)
            ++last;
        CutsOfList(contents, removed, first, last, cuts);
        first = last + 1;
    }
    qint64 leftOut = 0;
    for (const Span& cut : cuts)
        leftOut += cut.second - cut.first;
    std::string out;
    out.reserve(original.size() - size_t(leftOut));
    qint64 at = 0;
    for (const Span& cut : cuts) {
        out.append(original, size_t(at), size_t(cut.first - at));
        at = cut.second;
    }
    out.append(original, size_t(at), std::string::npos);
    return out;
}
