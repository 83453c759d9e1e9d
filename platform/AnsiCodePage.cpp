#include "platform/AnsiCodePage.h"

#ifdef _WIN32
#include <string>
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
namespace {

// Code pages the conversion takes only without flags and without a replacement character or its report: symbol,
// ISO-2022, HZ, GB18030, ISCII, UTF-7 and UTF-8.
bool TakesNoReplacement(UINT page) {
    return page == 42 || (page >= 50220 && page <= 50229) || page == 52936 || page == 54936 ||
           (page >= 57002 && page <= 57011) || page == CP_UTF7 || page == CP_UTF8;
}

// Whether the bytes read back as the text: where the system cannot report a replacement, this finds one.
bool ReadsBackAs(UINT page, const QByteArray& bytes, QStringView text) {
    const int size = MultiByteToWideChar(page, 0, bytes.constData(), int(bytes.size()), nullptr, 0);
    if (size != int(text.size()))
        return false;
    std::wstring back(size_t(size), L'\0');
    MultiByteToWideChar(page, 0, bytes.constData(), int(bytes.size()), back.data(), size);
    return QStringView(back.data(), size) == text;
}

} // namespace

QByteArray ToCodePage(QStringView text, unsigned codePage, char defaultChar, bool& usedDefault) {
    // The text is converted as it stands (no copy, no terminator): a zero character ends the bytes either way. A
    // best-fit look-alike ("l" for "\u0142" in 1252) is a replacement like any other.
    const UINT page = codePage == 0 ? GetACP() : codePage;
    const bool reported = !TakesNoReplacement(page);
    const DWORD flags = reported ? WC_NO_BEST_FIT_CHARS : 0;
    const char replacement[2] = {defaultChar, '\0'};
    BOOL used = FALSE;
    const auto convert = [&](char* out, int room) {
        return WideCharToMultiByte(page, flags, reinterpret_cast<const wchar_t*>(text.utf16()), int(text.size()), out,
                                   room, reported && defaultChar != 0 ? replacement : nullptr,
                                   reported ? &used : nullptr);
    };
    const int size = text.isEmpty() ? 0 : convert(nullptr, 0);
    if (size <= 0)
        return {};
    QByteArray bytes(size, Qt::Uninitialized);
    if (convert(bytes.data(), size) <= 0)
        return {};
    if (used || (!reported && !ReadsBackAs(page, bytes, text)))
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
