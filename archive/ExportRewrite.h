#pragma once

#include <QString>

class QIODevice;
#include <atomic>
#include <functional>
#include <string>

// A chat export written anew with another messages.json: every other member of the tar with its name, times, mode
// and bytes as they were, in the same order, gzipped when the source is; a messages.json on its own is just that
// text. Writes to out only (a new file the caller then puts in place of source).
struct ExportWrite {
    enum class Result { Written, Failed, Stopped };
    Result result = Result::Failed;
    QString error; // for Failed: why, in one sentence
};

// progress gets the bytes written so far now and then; stop is looked at as often.
ExportWrite WriteExportWith(const QString& source, QIODevice& out, const std::string& json,
                            const std::atomic<bool>* stop = nullptr,
                            const std::function<void(qint64 written)>& progress = {});
