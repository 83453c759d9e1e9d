#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

// A small ext4 file system in a file, loop-mounted for one test, so a test can read the raw blocks a program left
// on a real disk after it deleted something. Needs root and a loop device; where they are missing Mount says why.
class ScratchDisk {
public:
    static std::unique_ptr<ScratchDisk> Mount(QString* whyNot);
    ~ScratchDisk();
    ScratchDisk(const ScratchDisk&) = delete;
    ScratchDisk& operator=(const ScratchDisk&) = delete;

    // The mounted file system's root folder.
    QString Root() const { return mountPoint; }
    QString File(const QString& name) const { return mountPoint + QLatin1Char('/') + name; }
    // Unmounts, so every write has reached the image, and returns all of its bytes: live files, freed blocks and
    // the file system's own journal alike.
    QByteArray RawImage();

private:
    ScratchDisk() = default;
    bool Unmount();

    QTemporaryDir dir;
    QString image;
    QString mountPoint;
    bool mounted = false;
};

class QFile;
// Flushes file and waits until its bytes are on the disk, as a database's sync does: a file written and removed
// before that may never reach the disk at all.
bool SyncToDisk(QFile& file);

// Which of needles occur anywhere in bytes, in the order given (as strings, so a failed comparison reads).
std::vector<std::string> FoundIn(const QByteArray& bytes, const std::vector<QByteArray>& needles);
