#pragma once

#include <QString>
#include <memory>

class QFileDevice;
class QIODevice;

// True when path names an existing file marked read-only: no one may write it (the Windows read-only attribute reads
// as that too), or this user may not. The mark counts even for a user who could write anyway, such as root: it says
// the file is to be kept.
bool IsReadOnlyFile(const QString& path);

// A file written whole beside its target and then put in the target's place in one step, flushed to disk first: a
// reader never meets a partial file, and a failure, a stop or an exception leaves an existing target as it was and
// no new file behind. A symbolic link stays a link: the file it names is replaced. Written in place instead, with
// none of that protection: a device or pipe, and a writable file whose folder takes no new file.
class FileReplacement {
public:
    enum class Opened { Yes, ReadOnly, Failed };
    // Overwritten: the replaced file's bytes are overwritten with zeros once the new file has its name (OldBytes),
    // and the target is never written in place: it must stay whole and readable until the new file is complete.
    enum class Replaced { Kept, Overwritten };

    explicit FileReplacement(const QString& target, Replaced replaced = Replaced::Kept);
    // Without a successful Commit the new file is removed.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // ReadOnly: the target is a read-only file (IsReadOnlyFile), and nothing was touched.
    Opened Open();
    // Where the content goes, opened unbuffered; only after Open said Yes.
    QIODevice& Device();
    // The target is a file being written directly: a stop or failure leaves it partly written.
    bool InPlace() const { return inPlace; }
    // Puts the written file in the target's place; false when that failed, the target then as it was.
    bool Commit();
    // The system's reason after Open or Commit failed.
    QString ErrorString() const { return errorText; }

    // For Overwritten, after a Commit: what became of the replaced file's bytes.
    enum class OldCopy {
        None,           // nothing was replaced
        Overwritten,    // overwritten with zeros and flushed
        OtherName,      // the file has another name (a hard link) it stays readable under: not ours to clear
        NotOverwritten, // the overwrite failed: its bytes may stay readable in the disk's free space
        Left            // a copy of it could not be deleted (Windows' backup of a replaced file)
    };
    OldCopy OldCopyLeft() const { return oldCopy; }
    // Where the old bytes remain, as the system writes paths: the other name or the copy left; for NotOverwritten the
    // replaced file's own path. Empty when not known.
    QString OldCopyPath() const { return oldCopyPath; }

private:
    bool OpenReplacement();
    bool CommitReplacement();

    QString target; // symbolic links followed
    Replaced replaced = Replaced::Kept;
    std::unique_ptr<QFileDevice> file;
    bool inPlace = false;
    bool plainFile = false; // a QFile on the target itself, closed on commit
    QString errorText;
    OldCopy oldCopy = OldCopy::None;
    QString oldCopyPath;
#ifdef _WIN32
    QString temporary; // the new file beside the target, until it takes the target's place
#endif
};
