#pragma once

#include "archive/ExportJson.h"

#include <QString>
#include <atomic>

// A chat export read from its file as a whole: messages.json taken out (ReadExportJson), its fingerprint noted and
// the text parsed. Refused with the reason when either step refuses.
ExportParse ReadChatExport(const QString& path, const std::atomic<bool>* stop = nullptr);
