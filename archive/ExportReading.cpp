/*
 * Takes an export from file to parsed contents in a fixed order: extract the JSON, fingerprint it,
 * parse it, then match the media members to the objects found.
 */
#include "archive/ExportReading.h"

#include "archive/ExportFile.h"
#include "archive/ExportMedia.h"

ExportParse ReadChatExport(const QString& path, const std::atomic<bool>* stop) {
    ExportParse parse;
    ExportFileRead file = ReadExportJson(path, stop);
    if (file.result != ExportFileRead::Result::Read) {
        parse.result = file.result == ExportFileRead::Result::Stopped ? ExportParse::Result::Stopped
                                                                      : ExportParse::Result::Refused;
        parse.error = file.error;
        return parse;
    }
    // Taken before the parse, which decodes strings where they lie: a later deletion starts only from this text.
    const quint64 fingerprint = JsonFingerprint(file.json);
    const qint64 size = qint64(file.json.size());
    parse = ParseChatExport(file.json, stop);
    if (parse.result == ExportParse::Result::Read) {
        // Only a successful parse has the objects that the members are matched against.
        parse.contents.media.members = std::move(file.media);
        MatchMediaMembers(parse.contents);
    }
    // Set after the parse, whose result replaces the whole of parse.
    parse.contents.jsonFingerprint = fingerprint;
    parse.contents.jsonSize = size;
    return parse;
}
