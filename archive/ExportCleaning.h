#pragma once

#include "archive/ChatExport.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// What became of a cleaning of a chat export.
struct ExportCleaning {
    enum class Result {
        Cleaned,  // the file holds none of the removed messages; the old bytes were overwritten
        Stopped,  // stopped on request: the file as it was
        Changed,  // the file is no longer what was read: left as it is
        ReadOnly, // the file is marked read-only: left as it is
        Failed    // the file as it was
    };
    Result result = Result::Failed;
    QString error; // for Failed: why, in one sentence
    qint64 removed = 0;
    std::shared_ptr<const ChatExport> contents; // for Cleaned: what the file holds now
};

// Writes the chat export at path anew without the messages flagged in removed (one flag per message of contents),
// beside it, and puts it in the old one's place only once it is whole; then overwrites the old file's bytes. contents
// must have been read from path: a file whose messages.json is not that text any more is left alone. Until the new
// file has taken the old one's name, a stop, a failure or the end of the process leaves the old file as it was.
// progress gets (done, total) now and then; stop is looked at as often.
ExportCleaning CleanChatExport(const QString& path, const ChatExport& contents, const std::vector<bool>& removed,
                               const std::atomic<bool>* stop = nullptr,
                               const std::function<void(qint64 done, qint64 total)>& progress = {});

// What the user is told when a cleaning ends so, for the export file named file.
QString ExportChangedText(const QString& file);
// Why a cleaning that was not stopped left the file as it was (Changed, ReadOnly or Failed), in one sentence.
QString NotCleanedReason(const ExportCleaning& cleaning, const QString& file);
// "1,070 messages were removed from export.tar."
QString ExportCleanedText(qint64 removed, const QString& file);
