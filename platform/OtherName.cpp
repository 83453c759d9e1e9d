/*
 * Looks for a hard link to a file among the entries of its own folder, comparing file identity
 * rather than names or contents. Subfolders and other folders are not searched. An empty result
 * therefore means either that the file could not be identified or that no second name was found
 * here.
 */
#include "platform/OtherName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef _WIN32

#include "platform/LongPath.h"

#include <windows.h>

namespace {

// The volume and index that name a file on Windows; false when it cannot be opened.
bool FileIdOf(const QString& path, DWORD& volume, quint64& index) {
    // Asking for attributes only identifies a file without needing the right to read its contents.
    const HANDLE file =
        CreateFileW(reinterpret_cast<LPCWSTR>(LongPath(path).utf16()), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    volume = info.dwVolumeSerialNumber;
    // The two halves form one 64-bit index: high 1 and low 5 give 4,294,967,301.
    index = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return known;
}

} // namespace

QString OtherNameBeside(const QString& path) {
    DWORD volume = 0;
    quint64 index = 0;
    if (!FileIdOf(path, volume, index))
        return QString();
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        // The folder listing includes the file itself, which would match its own identity.
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            continue;
        DWORD otherVolume = 0;
        quint64 otherIndex = 0;
        const QString other = folder.filePath(name);
        // An entry that cannot be opened is passed over and the search goes on.
        if (FileIdOf(other, otherVolume, otherIndex) && otherVolume == volume && otherIndex == index)
            return QDir::toNativeSeparators(other);
    }
    return QString();
}

#else

#include <sys/stat.h>

QString OtherNameBeside(const QString& path) {
    struct stat own {};
    if (::stat(QFile::encodeName(path).constData(), &own) != 0)
        return QString();
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (name == info.fileName())
            continue;
        const QString other = folder.filePath(name);
        struct stat found {};
        // lstat does not follow symbolic links, so a link pointing at the file has its own inode
        // and does not count.
        if (::lstat(QFile::encodeName(other).constData(), &found) == 0 && found.st_dev == own.st_dev &&
            found.st_ino == own.st_ino)
            return QDir::toNativeSeparators(other);
    }
    return QString();
}

#endif
