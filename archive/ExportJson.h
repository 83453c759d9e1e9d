#pragma once

#include "archive/ChatExport.h"

#include <QString>
#include <atomic>
#include <functional>
#include <string>

// Reads a chat export's messages.json. The text is parsed where it lies (its strings are decoded in its own memory),
// so the caller's copy of the file is spent; the byte positions kept are the file's.
struct ExportParse {
    enum class Result { Read, Refused, Stopped };
    Result result = Result::Refused;
    QString error; // for Refused: why, in one sentence a user can act on
    ChatExport contents;
};

// progress gets the bytes read so far now and then; stop is looked at as often.
ExportParse ParseChatExport(std::string& json, const std::atomic<bool>* stop = nullptr,
                            const std::function<void(qint64 bytesRead)>& progress = {});
