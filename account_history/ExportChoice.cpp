/*
 * Tells chat exports from databases by file name, and turns a parsed export into the same result
 * type that a database choice gives. The file is parsed once; owner and contacts are copied out
 * first, then the parsed contents move into a shared, read-only object.
 */
#include "account_history/ExportChoice.h"

#include "archive/ExportReading.h"

#include <QDir>
#include <QFileInfo>
#include <new>

bool IsChatExportFile(const QString& path) {
    for (const char* suffix : {".tar", ".tar.gz", ".tgz", ".json"})
        if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    return false;
}

DatabaseChoiceResult ReadExportChoice(const QString& path, const std::atomic<bool>* stop) {
    DatabaseChoiceResult result;
    result.path = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // Failed until the last step, so a refused parse or a lack of memory only has to set
    // errorText.
    result.failed = true;
    try {
        ExportParse parse = ReadChatExport(path, stop);
        if (parse.result != ExportParse::Result::Read) {
            result.errorText = parse.error;
            return result;
        }
        const ChatExport& contents = parse.contents;
        result.owner = contents.owner.isEmpty() ? QStringLiteral("unknownowner") : contents.owner;
        result.contacts.reserve(contents.contacts.size());
        for (const ExportContact& contact : contents.contacts)
            result.contacts.push_back(ContactRecord{contact.name, contact.displayName, 0, -1});
        // contents refers into parse, so this move must stay after the last read through it.
        result.chatExport = std::make_shared<const ChatExport>(std::move(parse.contents));
        result.failed = false;
    } catch (const std::bad_alloc&) {
        result.errorText = QStringLiteral("Not enough memory to read the chat export.");
    }
    return result;
}
