#pragma once

#include "archive/ExportSplice.h"

#include <QString>

class QIODevice;
#include <atomic>
#include <functional>
#include <string>
#include <unordered_set>

// A chat export written anew with its messages.json cut and some members left out, read and written in one pass: every
// other member of the tar with its name, times, mode and bytes as they were, in the same order, gzipped when the
// source is; a messages.json on its own is just that text. Writes to out only (a new file the caller then puts in place
// of source).
struct ExportWrite {
    enum class Result {
        Written,
        Failed,
        Stopped,
        Changed // messages.json is not the text described: nothing of use was written
    };
    Result result = Result::Failed;
    QString error;           // for Failed: why, in one sentence
    qint64 jsonSize = 0;     // for Written: the new messages.json's size
    quint64 fingerprint = 0; // and its fingerprint
    qint64 membersLeftOut = 0;
};

// The messages.json to write: the source's own, which must be the text of this size and fingerprint, without the
// cuts.
struct JsonCutting {
    qint64 size = 0;
    quint64 fingerprint = 0;
    ExportCuts cuts;
};

// Every member named in leftOut (as the tar names it) is left out. progress gets the bytes written so far now and then;
// stop is looked at as often.
ExportWrite WriteExportWith(const QString& source, QIODevice& out, const JsonCutting& json,
                            const std::unordered_set<std::string>& leftOut = {},
                            const std::atomic<bool>* stop = nullptr,
                            const std::function<void(qint64 written)>& progress = {});
