#pragma once

#include "archive/ChatExport.h"

#include <QtGlobal>
#include <string>
#include <utility>
#include <vector>

// The byte ranges [begin, end) of messages.json to leave out, in order and apart.
using ExportCuts = std::vector<std::pair<qint64, qint64>>;

// What leaves the messages flagged in removed (one flag per message of contents; a message already gone is never
// flagged) out of the messages.json contents was read from: each removed value and the comma that separated it from a
// neighbour. Every other byte stays (each kept value, every conversation, also one left empty, every other key and
// the spacing between them).
ExportCuts CutsFor(const ChatExport& contents, const std::vector<bool>& removed);

// Takes the cuts out of json, in place.
void LeaveOut(std::string& json, const ExportCuts& cuts);

// messages.json without some of its messages (CutsFor, then LeaveOut on a copy of original).
std::string WithoutMessages(const std::string& original, const ChatExport& contents, const std::vector<bool>& removed);

// What contents holds once the cuts are out of its messages.json: the removed messages gone (in place, so every
// message keeps its index), every other value where it now lies. The new text's size and fingerprint are the
// caller's to set.
ChatExport AfterCuts(const ChatExport& contents, const std::vector<bool>& removed, const ExportCuts& cuts);
