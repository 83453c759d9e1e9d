#pragma once

#include "archive/ChatExport.h"

#include <string_view>
#include <unordered_map>
#include <vector>

// Collects, while messages.json is parsed, which objects each message shows (its amsreferences and the ids in its
// markup) into media: every id kept once, a message's own run of them. The views it is given must stay valid until
// the parse ends.
class MessageObjects {
public:
    explicit MessageObjects(ExportMedia& media) : media(media) {}

    void Reference(std::string_view id); // one of the message's amsreferences
    void Markup(std::string_view content);
    // The message ends: the end of its run.
    quint32 EndMessage();

private:
    void Add(std::string_view id);

    ExportMedia& media;
    size_t runBegin = 0;
    std::unordered_map<std::string_view, qint32> index;
    std::vector<std::string_view> found; // reused
};
