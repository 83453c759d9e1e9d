#include "platform/Processes.h"

#ifdef _WIN32

#include <algorithm>
#include <windows.h>

#include <psapi.h> // needs windows.h first

std::vector<qint64> ListProcessIds(bool* ok, size_t initialRoom) {
    // The system cuts the list to the buffer without saying so: a full buffer may have been too small.
    std::vector<DWORD> ids(std::max<size_t>(initialRoom, 1));
    DWORD bytes = 0;
    bool listed = false;
    for (;;) {
        const DWORD room = DWORD(ids.size() * sizeof(DWORD));
        listed = EnumProcesses(ids.data(), room, &bytes) != 0;
        if (!listed || bytes < room || ids.size() >= (size_t(1) << 24))
            break;
        ids.resize(ids.size() * 2);
    }
    if (ok)
        *ok = listed;
    std::vector<qint64> result;
    if (!listed)
        return result;
    result.assign(ids.begin(), ids.begin() + bytes / sizeof(DWORD));
    return result;
}

namespace {

QString FileNamePart(const wchar_t* path, DWORD length) {
    const QString full = QString::fromWCharArray(path, static_cast<int>(length));
    return full.mid(full.lastIndexOf(QLatin1Char('\\')) + 1);
}

// Limited query rights are granted for elevated and protected processes too, where reading the module list is not.
QString ImageNameByPath(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return QString();
    // Room for the longest path the system allows.
    std::vector<wchar_t> buffer(32768);
    DWORD length = DWORD(buffer.size());
    QString name;
    if (QueryFullProcessImageNameW(process, 0, buffer.data(), &length))
        name = FileNamePart(buffer.data(), length);
    CloseHandle(process);
    return name;
}

QString ImageNameByModule(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!process)
        return QString();
    QString name;
    HMODULE module = nullptr;
    DWORD needed = 0;
    // The first module is the executable.
    if (EnumProcessModules(process, &module, sizeof(module), &needed)) {
        wchar_t buffer[MAX_PATH];
        const DWORD length = GetModuleBaseNameW(process, module, buffer, MAX_PATH);
        if (length > 0)
            name = QString::fromWCharArray(buffer, static_cast<int>(length));
    }
    CloseHandle(process);
    return name;
}

} // namespace

QString ProcessImageName(qint64 pid) {
    if (pid <= 0 || pid > qint64(MAXDWORD))
        return QString();
    const QString name = ImageNameByPath(static_cast<DWORD>(pid));
    return name.isEmpty() ? ImageNameByModule(static_cast<DWORD>(pid)) : name;
}

#else

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>

namespace {

QString ProcPath(qint64 pid, const char* entry) {
    return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry));
}

QString ExecutableBaseName(qint64 pid) {
    const QByteArray link = QFile::encodeName(ProcPath(pid, "exe"));
    char target[4096];
    const ssize_t length = ::readlink(link.constData(), target, sizeof(target) - 1);
    if (length <= 0)
        return QString();
    QString path = QFile::decodeName(QByteArray(target, static_cast<int>(length)));
    // An executable replaced or removed while running still names its old file.
    const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return QFileInfo(path).fileName();
}

QString CommandName(qint64 pid) {
    QFile comm(ProcPath(pid, "comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(comm.readAll()).trimmed();
}

// A Windows program run under Wine shows the loader as its executable and its own name as the command.
bool IsWineLoader(const QString& name) {
    return name == QLatin1String("wine") || name == QLatin1String("wine64") ||
           name == QLatin1String("wine-preloader") || name == QLatin1String("wine64-preloader");
}

} // namespace

std::vector<qint64> ListProcessIds(bool* ok, size_t) {
    std::vector<qint64> result;
    DIR* proc = ::opendir("/proc");
    if (ok)
        *ok = proc != nullptr;
    if (!proc)
        return result;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        errno = 0;
        const long long pid = std::strtoll(entry->d_name, &end, 10);
        if (errno == 0 && end != entry->d_name && *end == '\0' && pid > 0)
            result.push_back(pid);
    }
    ::closedir(proc);
    return result;
}

QString ProcessImageName(qint64 pid) {
    if (pid <= 0)
        return QString();
    const QString name = ExecutableBaseName(pid);
    if (!name.isEmpty() && !IsWineLoader(name))
        return name;
    const QString command = CommandName(pid);
    return command.isEmpty() ? name : command;
}

#endif
