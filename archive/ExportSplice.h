#pragma once

#include "archive/ChatExport.h"

#include <string>
#include <vector>

// messages.json without some of its messages: every other byte as it stands (each kept message's JSON value, every
// conversation, also one left empty, every other key and the spacing between them), only the removed values and the
// comma that separated each from a neighbour left out. contents must have been read from original; removed holds one
// flag per message of contents.
std::string WithoutMessages(const std::string& original, const ChatExport& contents, const std::vector<bool>& removed);
