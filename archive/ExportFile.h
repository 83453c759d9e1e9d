#pragma once

#include "archive/ChatExport.h"

#include <QString>
#include <atomic>
#include <functional>
#include <string>

// Takes messages.json out of a chat export as the user holds it: a tar (also gzipped) with messages.json among its
// members (media beside it are listed and skipped, not read), or a messages.json on its own.
struct ExportFileRead {
    enum class Result { Read, Refused, Stopped };
    Result result = Result::Refused;
    QString error; // for Refused: why, in one sentence a user can act on
    std::string json;
    std::vector<ExportMediaMember> media; // the tar's media members, not yet matched to objects
};

// Whether path is read as messages.json on its own rather than as a tar: by its name.
bool IsPlainExportJson(const QString& path);

// progress gets the bytes of the file read so far now and then; stop is looked at as often.
ExportFileRead ReadExportJson(const QString& path, const std::atomic<bool>* stop = nullptr,
                              const std::function<void(qint64 bytesRead)>& progress = {});
