#pragma once

#include <QString>

// Writes a sample chat export: a tar holding messages.json (and a few media files), as the client's download packs
// it, with every shape of conversation, message and time that download writes. The same options give the same file.
struct SampleExportOptions {
    QString path;        // .tar, or .tar.gz / .tgz for a gzipped one
    int messages = 1000; // in all conversations together
    int contacts = 50;
    quint64 seed = 1;
    bool hostile = false; // adds people and messages with awkward names, texts and values
    // Messages show pictures, videos and files now and then (and a forward, and one the tar lacks), which the tar
    // holds; without, only two media members no message names.
    bool media = false;
};

// Throws std::runtime_error when the file cannot be written.
void WriteSampleExport(const SampleExportOptions& options);

// The messages.json such an export holds.
QByteArray SampleExportJson(const SampleExportOptions& options);
