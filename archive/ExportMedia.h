#pragma once

#include "archive/ChatExport.h"

#include <QString>
#include <string>
#include <unordered_set>
#include <vector>

// The media members of a chat export that go with removed messages: every member of an object that only removed
// messages show. An object a kept message still shows stays, and so does every member no message names.
struct MediaGoing {
    std::vector<size_t> members; // indices into ExportMedia::members, ascending
    qint64 files = 0;            // objects whose members go
    qint64 bytes = 0;            // the members' sizes together
};

// Whether a tar member's name is a media member's (media/…), and the part after media/.
bool IsMediaMember(const char* name, std::string* rest = nullptr);

// Fills in which object each of contents' media members belongs to: media/<id> followed by a dot.
void MatchMediaMembers(ChatExport& contents);

// The objects message index of contents shows.
const qint32* ObjectsBegin(const ChatExport& contents, size_t index);
const qint32* ObjectsEnd(const ChatExport& contents, size_t index);

// What goes with the messages flagged in removed (one flag per message).
MediaGoing MediaGoingWith(const ChatExport& contents, const std::vector<bool>& removed);

// The names of the members that go, for the rewrite to leave out.
std::unordered_set<std::string> MemberNames(const ChatExport& contents, const MediaGoing& going);

// media (a copy of before's) once the removed messages and the members that went left the file: the objects no
// longer shown by those messages, the members no longer listed.
void MediaAfter(const ChatExport& before, const std::vector<bool>& removed, const MediaGoing& going,
                ExportMedia& media);

// "38 files (212 MB)", "1 file (45 KB)"
QString FilesText(qint64 files, qint64 bytes);
