#include "platform/AppData.h"

#ifdef _WIN32

#include <shlobj.h>
#include <windows.h>

QString ChatClientDataFolder() {
    PIDLIST_ABSOLUTE folder = nullptr;
    if (FAILED(SHGetFolderLocation(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, &folder)) || !folder)
        return QString();
    wchar_t path[MAX_PATH];
    QString result;
    if (SHGetPathFromIDListW(folder, path))
        result = QString::fromWCharArray(path) + QStringLiteral("\\Skype");
    CoTaskMemFree(folder);
    return result;
}

#else

#include <QByteArray>
#include <QFile>
#include <pwd.h>
#include <unistd.h>

namespace {

QString WithoutTrailingSlashes(QString path) {
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString HomeFolder() {
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) {
        if (const passwd* entry = ::getpwuid(::getuid()))
            home = QFile::decodeName(QByteArray(entry->pw_dir));
    }
    return WithoutTrailingSlashes(home);
}

} // namespace

QString ChatClientDataFolder() {
    const QString appData = qEnvironmentVariable("APPDATA");
    if (!appData.isEmpty())
        return WithoutTrailingSlashes(appData) + QStringLiteral("/Skype");
    const QString home = HomeFolder();
    if (home.isEmpty())
        return QString();
#ifdef Q_OS_MACOS
    return home + QStringLiteral("/Library/Application Support/Skype");
#else
    return home + QStringLiteral("/.Skype");
#endif
}

#endif
