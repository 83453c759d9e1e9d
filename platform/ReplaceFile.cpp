#include "platform/ReplaceFile.h"

#include "platform/LongPath.h"
#include "platform/OldBytes.h"
#include "platform/OtherName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef _WIN32
#include <QRandomGenerator>
#include <io.h>
#include <windows.h>
#else
#include <QSaveFile>
#endif

namespace {

// The file a write to path ends in: symbolic links are followed, so the link itself stays. A loop of links is left
// as it is.
QString FollowLinks(const QString& path) {
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymbolicLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymbolicLink() ? path : info.filePath();
}

#ifdef _WIN32

constexpr int kTries = 10;
constexpr DWORD kPauseMs = 100;

// A name beside target that nothing uses yet.
QString FreshNameBeside(const QString& target, const char* kind) {
    const QFileInfo info(target);
    for (;;) {
        const QString path =
            info.dir().filePath(QStringLiteral(".%1.%2.%3")
                                    .arg(info.fileName())
                                    .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                                    .arg(QLatin1String(kind)));
        if (!QFileInfo::exists(path))
            return path;
    }
}

LPCWSTR Wide(const QString& text) {
    return reinterpret_cast<LPCWSTR>(text.utf16());
}

QString SystemMessage(DWORD error) {
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    const QString message =
        text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("The file could not be replaced.");
    LocalFree(text);
    return message;
}

// An indexer or a virus scanner holds a new or replaced file for a moment; a target that appears or goes between
// two calls changes which call is right.
bool WorthAnotherTry(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED ||
           error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_FILE_NOT_FOUND || error == ERROR_ALREADY_EXISTS;
}

// Overwrites the bytes of the replaced file, now at backup, and deletes it; an indexer or a virus scanner may hold it
// for a moment. Says what became of the old bytes.
FileReplacement::OldCopy ClearBackup(const QString& backup, const QString& shownBackup, bool overwriteOld,
                                     QString& oldCopyPath) {
    using OldCopy = FileReplacement::OldCopy;
    OldCopy old = OldCopy::None;
    if (overwriteOld) {
        old = OldCopy::NotOverwritten;
        for (int attempt = 0; attempt < kTries; ++attempt) {
            if (attempt > 0)
                Sleep(kPauseMs);
            OldBytes bytes(backup);
            if (bytes.OtherNames()) {
                old = OldCopy::OtherName;
                oldCopyPath = OtherNameBeside(shownBackup);
                break;
            }
            if (bytes.Held()) {
                old = bytes.Overwrite() ? OldCopy::Overwritten : OldCopy::NotOverwritten;
                break;
            }
        }
    }
    bool deleted = false;
    for (int attempt = 0; attempt < kTries && !deleted; ++attempt) {
        if (attempt > 0)
            Sleep(kPauseMs);
        deleted = DeleteFileW(Wide(backup)) || GetLastError() == ERROR_FILE_NOT_FOUND;
        if (!deleted && !WorthAnotherTry(GetLastError()))
            break;
    }
    if (!deleted && old != OldCopy::OtherName) {
        old = OldCopy::Left;
        oldCopyPath = QDir::toNativeSeparators(shownBackup);
    } else if (old == OldCopy::NotOverwritten) {
        oldCopyPath = QDir::toNativeSeparators(shownBackup);
    }
    return old;
}

// ReplaceFileW keeps the replaced file's attributes, ACLs and creation time, which a rename over it would drop. Its
// backup keeps both names intact whenever it fails half-way.
bool PutInPlace(const QString& replacement, const QString& target, bool overwriteOld, QString& errorText,
                FileReplacement::OldCopy& oldCopy, QString& oldCopyPath) {
    const QString from = LongPath(replacement);
    const QString to = LongPath(target);
    const QString shownBackup = FreshNameBeside(target, "old");
    const QString backup = LongPath(shownBackup);
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (attempt > 0)
            Sleep(kPauseMs);
        const bool exists = GetFileAttributesW(Wide(to)) != INVALID_FILE_ATTRIBUTES;
        const BOOL done =
            exists ? ReplaceFileW(Wide(to), Wide(from), Wide(backup), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                   : MoveFileExW(Wide(from), Wide(to), MOVEFILE_WRITE_THROUGH);
        if (done) {
            // The old file now has the backup's name.
            if (exists)
                oldCopy = ClearBackup(backup, shownBackup, overwriteOld, oldCopyPath);
            return true;
        }
        error = GetLastError();
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
            // The old file went to the backup name and the new one could not follow: the old one goes back.
            MoveFileExW(Wide(backup), Wide(to), MOVEFILE_WRITE_THROUGH);
            break;
        }
        if (!WorthAnotherTry(error))
            break;
    }
    errorText = SystemMessage(error);
    return false;
}

#endif

} // namespace

bool IsReadOnlyFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    // The User bits tell what this process may do (root: everything); the others are the file's own marks.
    const QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return !info.isWritable() || !(info.permissions() & anyWrite);
}

FileReplacement::FileReplacement(const QString& path, Replaced replaced)
    : target(FollowLinks(path)), replaced(replaced) {}

FileReplacement::~FileReplacement() {
    file.reset(); // closes; a QSaveFile not committed removes its new file itself
#ifdef _WIN32
    if (!temporary.isEmpty())
        QFile::remove(temporary);
#endif
}

FileReplacement::Opened FileReplacement::Open() {
    const QFileInfo info(target);
    if (IsReadOnlyFile(target)) {
        errorText = QStringLiteral("The file is read-only.");
        return Opened::ReadOnly;
    }
    if (replaced == Replaced::Overwritten && !info.isFile()) {
        errorText = QStringLiteral("It is not a file.");
        return Opened::Failed;
    }
    if (info.exists() && !info.isFile()) {
        // A device or pipe cannot be replaced by a file.
        auto direct = std::make_unique<QFile>(target);
        if (!direct->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            errorText = direct->errorString();
            return Opened::Failed;
        }
        file = std::move(direct);
        plainFile = true;
        return Opened::Yes;
    }
    return OpenReplacement() ? Opened::Yes : Opened::Failed;
}

QIODevice& FileReplacement::Device() {
    return *file;
}

bool FileReplacement::Commit() {
    if (!file || !file->isOpen())
        return false;
    if (plainFile) {
        file->close();
        if (file->error() == QFileDevice::NoError)
            return true;
        errorText = file->errorString();
        return false;
    }
    return CommitReplacement();
}

#ifdef _WIN32

bool FileReplacement::OpenReplacement() {
    temporary = FreshNameBeside(target, "part");
    auto out = std::make_unique<QFile>(temporary);
    if (out->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        file = std::move(out);
        return true;
    }
    errorText = out->errorString();
    temporary.clear();
    if (!QFileInfo::exists(target) || replaced == Replaced::Overwritten)
        return false;
    // The folder takes no new file: a file that may be written is written in place rather than not at all.
    auto direct = std::make_unique<QFile>(target);
    if (!direct->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    file = std::move(direct);
    inPlace = plainFile = true;
    return true;
}

bool FileReplacement::CommitReplacement() {
    auto& out = static_cast<QFile&>(*file);
    // On disk before it takes the target's place: a crash right after must not leave an empty file under that name.
    FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(out.handle())));
    out.close();
    if (out.error() != QFileDevice::NoError) {
        errorText = out.errorString();
        return false;
    }
    if (!PutInPlace(temporary, target, replaced == Replaced::Overwritten, errorText, oldCopy, oldCopyPath))
        return false;
    temporary.clear();
    return true;
}

#else

bool FileReplacement::OpenReplacement() {
    auto save = std::make_unique<QSaveFile>(target);
    // A writable file in a folder that takes no new file is written in place rather than not at all.
    save->setDirectWriteFallback(replaced == Replaced::Kept);
    if (!save->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        errorText = save->errorString();
        return false;
    }
    // The fallback is taken exactly when the folder refuses the new file.
    inPlace = replaced == Replaced::Kept && !QFileInfo(QFileInfo(target).absolutePath()).isWritable();
    file = std::move(save);
    return true;
}

bool FileReplacement::CommitReplacement() {
    // Flushes to disk, then renames over the target. The old file stays open through the rename, to be cleared.
    auto& save = static_cast<QSaveFile&>(*file);
    std::unique_ptr<OldBytes> old;
    OldCopy notHeld = OldCopy::None;
    QString otherName;
    if (replaced == Replaced::Overwritten && QFileInfo::exists(target)) {
        old = std::make_unique<OldBytes>(target);
        if (old->OtherNames()) {
            notHeld = OldCopy::OtherName;
            otherName = OtherNameBeside(target); // found while the target still names the old file
        } else if (!old->Held()) {
            notHeld = OldCopy::NotOverwritten;
        }
    }
    if (!save.commit()) {
        errorText = save.errorString();
        return false;
    }
    if (old && old->Held())
        oldCopy = old->Overwrite() ? OldCopy::Overwritten : OldCopy::NotOverwritten;
    else
        oldCopy = notHeld;
    if (oldCopy == OldCopy::OtherName)
        oldCopyPath = otherName;
    else if (oldCopy == OldCopy::NotOverwritten)
        oldCopyPath = QDir::toNativeSeparators(target);
    return true;
}

#endif
