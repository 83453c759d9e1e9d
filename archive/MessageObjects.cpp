/*
 * Numbers each distinct id by its place in media.objects and appends those numbers to media.named,
 * one run per message. Reference and Markup both end in Add. EndMessage must close each message,
 * or the next one's ids would be checked against, and joined to, the same run.
 */
#include "archive/MessageObjects.h"

#include "archive/ObjectIds.h"

#include <algorithm>

void MessageObjects::Reference(std::string_view id) {
    Add(id);
}

void MessageObjects::Markup(std::string_view content) {
    found.clear();
    ObjectIdsInMarkup(content, found);
    for (const std::string_view id : found)
        Add(id);
}

void MessageObjects::Add(std::string_view id) {
    if (id.empty())
        return;
    const auto [at, added] = index.try_emplace(id, qint32(media.objects.size()));
    if (added) {
        media.objects.emplace_back(id);
        media.shownBy.push_back(0);
    }
    // A message shows an object once, however often it names it.
    const auto run = media.named.begin() + std::ptrdiff_t(runBegin);
    if (std::find(run, media.named.end(), at->second) != media.named.end())
        return;
    media.named.push_back(at->second);
    ++media.shownBy[size_t(at->second)];
}

quint32 MessageObjects::EndMessage() {
    runBegin = media.named.size();
    return quint32(runBegin);
}
