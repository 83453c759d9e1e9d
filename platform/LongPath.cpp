#include "platform/LongPath.h"

#ifdef _WIN32

#include <QDir>
#include <string>
#include <windows.h>

namespace {

const QString kVerbatim = QStringLiteral("\\\\?\\");
const QString kDevice = QStringLiteral("\\\\.\\");

bool KeptAsItIs(const QString& path) {
    return path.startsWith(kVerbatim) || path.startsWith(kDevice);
}

} // namespace

QString LongPath(const QString& path) {
    const QString native = QDir::toNativeSeparators(path);
    if (native.isEmpty() || KeptAsItIs(native))
        return native;
    // The prefix turns off Windows' own clean-up of the path ("..", ".", trailing dots and spaces, '/'), so the path
    // is resolved first exactly as a plain path would be.
    const std::wstring plain = native.toStdWString();
    std::wstring full(MAX_PATH, L'\0');
    DWORD length = GetFullPathNameW(plain.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.assign(length, L'\0');
        length = GetFullPathNameW(plain.c_str(), DWORD(full.size()), full.data(), nullptr);
    }
    if (length == 0 || length >= full.size())
        return native;
    const QString absolute = QString::fromWCharArray(full.data(), int(length));
    if (KeptAsItIs(absolute)) // a device name
        return absolute;
    if (absolute.startsWith(QStringLiteral("\\\\")))
        return kVerbatim + QStringLiteral("UNC\\") + absolute.mid(2);
    if (absolute.size() >= 3 && absolute.at(1) == QLatin1Char(':') && absolute.at(2) == QLatin1Char('\\'))
        return kVerbatim + absolute;
    return absolute;
}

#else

QString LongPath(const QString& path) {
    return path;
}

#endif
