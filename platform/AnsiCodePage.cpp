#include "platform/AnsiCodePage.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <QStringEncoder>
#endif

namespace {

QByteArray UpToZero(QByteArray bytes) {
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

} // namespace

#ifdef _WIN32
QByteArray ToCodePage(QStringView text, unsigned codePage, char defaultChar, bool& usedDefault) {
    // No flags. The text is converted as it stands (no copy, no terminator): a zero character ends the bytes either
    // way. UTF-8 and UTF-7 take no replacement character.
    const UINT page = codePage == 0 ? CP_ACP : codePage;
    const bool replaces = page != CP_UTF8 && page != CP_UTF7 && !(page == CP_ACP && GetACP() == CP_UTF8);
    const char replacement[2] = {defaultChar, '\0'};
    BOOL used = FALSE;
    const auto convert = [&](char* out, int room) {
        return WideCharToMultiByte(page, 0, reinterpret_cast<const wchar_t*>(text.utf16()), int(text.size()), out, room,
                                   replaces && defaultChar != 0 ? replacement : nullptr, replaces ? &used : nullptr);
    };
    const int size = text.isEmpty() ? 0 : convert(nullptr, 0);
    if (size <= 0)
        return {};
    QByteArray bytes(size, Qt::Uninitialized);
    if (convert(bytes.data(), size) <= 0)
        return {};
    if (used)
        usedDefault = true;
    return UpToZero(bytes);
}
#else
QByteArray ToCodePage(QStringView text, unsigned, char defaultChar, bool& usedDefault) {
    // Stateless: a high surrogate at the end of one text is not held back for the next.
    QStringEncoder encoder(QStringConverter::System, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) {
        usedDefault = true;
        if (defaultChar != 0) {
            // Encode again one character at a time so that only the unrepresentable ones are replaced.
            bytes.clear();
            for (qsizetype i = 0; i < text.size();) {
                const qsizetype n =
                    (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
                QStringEncoder single(QStringConverter::System, QStringConverter::Flag::Stateless);
                const QByteArray part = single.encode(text.mid(i, n));
                bytes += single.hasError() ? QByteArray(1, defaultChar) : part;
                i += n;
            }
        }
    }
    return UpToZero(bytes);
}
#endif
