/*
 * Builds an ext4 image in a temporary folder, loop-mounts it, and later hands back the image's raw
 * bytes. Mount makes the folder, image file and mount point, then formats and mounts, and sets the
 * mounted flag only once both programs have succeeded. Unmount and the destructor go by that flag.
 * RawImage ends the mount, so a test has to finish with the disk's files before calling it.
 */
#include "tests/support/ScratchDisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#ifndef _WIN32
namespace {

// 48 * 2^20, that is 50331648 bytes.
constexpr qint64 kImageBytes = 48ll << 20;

// Runs a program to its end; on failure says what it printed.
bool Run(const QString& program, const QStringList& arguments, QString* whyNot) {
    QProcess process;
    // Merged so that the failure text below holds stderr as well as stdout.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        *whyNot = program + QStringLiteral(" could not be started");
        return false;
    }
    process.waitForFinished(60000);
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    *whyNot = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll()).trimmed();
    return false;
}

} // namespace
#endif

std::unique_ptr<ScratchDisk> ScratchDisk::Mount(QString* whyNot) {
#ifdef _WIN32
    *whyNot = QStringLiteral("no loop-mounted file system on Windows");
    return nullptr;
#else
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<ScratchDisk> disk(new ScratchDisk);
    if (!disk->dir.isValid()) {
        *whyNot = QStringLiteral("no temporary folder");
        return nullptr;
    }
    disk->image = disk->dir.filePath(QStringLiteral("disk.ext4"));
    disk->mountPoint = disk->dir.filePath(QStringLiteral("mnt"));
    QFile image(disk->image);
    if (!image.open(QIODevice::WriteOnly) || !image.resize(kImageBytes) || !QDir().mkpath(disk->mountPoint)) {
        *whyNot = QStringLiteral("the image could not be made");
        return nullptr;
    }
    image.close();
    // Every table written now, so nothing the kernel zeroes later muddles what a test reads.
    if (!Run(QStringLiteral("mkfs.ext4"),
             {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-E"),
              QStringLiteral("lazy_itable_init=0,lazy_journal_init=0"), disk->image},
             whyNot) ||
        !Run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), disk->image, disk->mountPoint},
             whyNot))
        return nullptr;
    // From here on the destructor unmounts; after an earlier return only the temporary folder has
    // to go.
    disk->mounted = true;
    return disk;
#endif
}

bool ScratchDisk::Unmount() {
#ifndef _WIN32
    if (mounted) {
        QString why;
        // A failed umount leaves the flag set, so a later call, at the latest the destructor's,
        // tries again.
        mounted = !Run(QStringLiteral("umount"), {mountPoint}, &why);
    }
#endif
    return !mounted;
}

ScratchDisk::~ScratchDisk() {
    // This body runs before the members are destroyed, so the unmount is tried before
    // QTemporaryDir removes the folder that holds the mount point.
    Unmount();
}

QByteArray ScratchDisk::RawImage() {
    if (!Unmount())
        return {};
    QFile file(image);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<std::string> FoundIn(const QByteArray& bytes, const std::vector<QByteArray>& needles) {
    std::vector<std::string> found;
    for (const QByteArray& needle : needles)
        if (bytes.contains(needle))
            found.push_back(needle.toStdString());
    return found;
}

bool SyncToDisk(QFile& file) {
    // fsync and _commit cover only what the system already has, so QFile's own buffer must go out
    // first.
    if (!file.flush())
        return false;
#ifdef _WIN32
    return _commit(file.handle()) == 0;
#else
    return fsync(file.handle()) == 0;
#endif
}
