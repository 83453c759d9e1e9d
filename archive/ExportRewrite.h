#pragma once

#include <QString>
#include <atomic>
#include <string>

// A chat export written anew with another messages.json: every other member of the tar with its name, times, mode
// and bytes as they were, in the same order, gzipped when the source is; a messages.json on its own is just that
// text. Writes target only (a new file the caller then puts in place of source).
struct ExportWrite {
    enum class Result { Written, Failed, Stopped };
    Result result = Result::Failed;
    QString error; // for Failed: why, in one sentence
};

ExportWrite WriteExportWith(const QString& source, const QString& target, const std::string& json,
                            const std::atomic<bool>* stop = nullptr);
