/*
 * Builds the path anew on each call, from the shell's answer or the environment, without checking
 * that the Skype subfolder exists.
 */
#include "platform/AppData.h"

#ifdef _WIN32

#include <windows.h>

#include <knownfolders.h> // needs windows.h first
#include <shlobj.h>

QString ChatClientDataFolder() {
    // The shell gives the folder at any length (a redirected one may pass MAX_PATH); it is freed by the caller.
    PWSTR path = nullptr;
    QString result;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &path)) && path)
        result = QString::fromWCharArray(path) + QStringLiteral("\\Skype");
    // Needed on failure too, and harmless for null; result already holds its own copy of the path.
    CoTaskMemFree(path);
    return result;
}

#else

#include <QByteArray>
#include <QFile>
#include <pwd.h>
#include <unistd.h>

namespace {

// "/data//" becomes "/data", so the suffix joins with a single slash; "/" becomes empty.
QString WithoutTrailingSlashes(QString path) {
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString HomeFolder() {
    QString home = qEnvironmentVariable("HOME");
    // An empty HOME counts as unset; with no password entry either, the empty result tells the
    // caller there is no folder.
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
