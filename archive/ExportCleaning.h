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
        Cleaned,  // the file holds none of the removed messages nor the media only they showed
        Stopped,  // stopped on request: the file as it was
        Changed,  // the file is no longer what was read: left as it is
        ReadOnly, // the file is marked read-only: left as it is
        Failed    // the file as it was
    };
    Result result = Result::Failed;
    QString error; // for Failed: why, in one sentence
    qint64 removed = 0;
    qint64 files = 0; // for Cleaned: the media objects that went with them
    // For Cleaned when the old file's bytes were not overwritten: what remains and where, in one sentence.
    QString oldCopy;
    std::shared_ptr<const ChatExport> contents; // for Cleaned: what the file holds now
};

// Writes the chat export at path anew without the messages flagged in removed (one flag per message of contents) and
// the media members only they show (MediaGoingWith), beside it, and puts it in the old one's place only once it is
// whole; then overwrites the old file's bytes. contents must have been read from path: a file whose messages.json is
// not that text any more is left alone. Until the new file has taken the old one's name, a stop, a failure or the end
// of the process leaves the old file as it was. progress gets (done, total) now and then; stop is looked at as often.
ExportCleaning CleanChatExport(const QString& path, const ChatExport& contents, const std::vector<bool>& removed,
                               const std::atomic<bool>* stop = nullptr,
                               const std::function<void(qint64 done, qint64 total)>& progress = {});

// What the user is told when a cleaning ends so, for the export file named file.
QString ExportChangedText(const QString& file);
// Why a cleaning that was not stopped left the file as it was (Changed, ReadOnly or Failed), in one sentence.
QString NotCleanedReason(const ExportCleaning& cleaning, const QString& file);
// "1,070 messages and 38 files were removed from export.tar."
QString ExportCleanedText(qint64 removed, qint64 files, const QString& file);
// What the user is told once a cleaning is done: that text, then the old copy's sentence when there is one.
QString ExportCleanedReport(const ExportCleaning& cleaning, const QString& file);
