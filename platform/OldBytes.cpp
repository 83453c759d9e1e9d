/*
 * The constructor opens the file and checks it through the open handle, so the checks and the
 * later writes concern the same file even if its name changes hands. It must therefore run before
 * the replacement, and Overwrite after it. A handle of -1 means nothing is held, which makes Close
 * repeatable and Overwrite return false.
 */
#include "platform/OldBytes.h"

#include "platform/LongPath.h"

#include <QFile>
#include <algorithm>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr qint64 kBlock = 1 << 20;

} // namespace

#ifdef _WIN32

OldBytes::OldBytes(const QString& path) {
    // Sharing deletion lets the file be renamed or removed while this handle stays open.
    const HANDLE file =
        CreateFileW(reinterpret_cast<LPCWSTR>(LongPath(path).utf16()), GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info) || info.nNumberOfLinks != 1 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // When the query itself failed, info is still all zeros, so this stays false.
        otherNames = info.nNumberOfLinks > 1 && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        CloseHandle(file);
        return;
    }
    handle = reinterpret_cast<std::intptr_t>(file);
    size = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

void OldBytes::Close() {
    if (Held())
        CloseHandle(reinterpret_cast<HANDLE>(handle));
    handle = -1;
}

bool OldBytes::Overwrite() {
    if (!Held())
        return false;
    const auto file = reinterpret_cast<HANDLE>(handle);
    const std::vector<char> zeros(size_t(std::min(size, kBlock)), 0);
    bool written = SetFilePointer(file, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
    // A file of 2,621,440 bytes takes two full blocks and then 524,288 bytes; an empty one skips
    // the loop and is only flushed.
    for (qint64 done = 0; written && done < size;) {
        DWORD wrote = 0;
        written = WriteFile(file, zeros.data(), DWORD(std::min(kBlock, size - done)), &wrote, nullptr) && wrote > 0;
        done += wrote;
    }
    // The flush comes first in the expression so that it runs even after a failed write.
    written = FlushFileBuffers(file) && written;
    Close();
    return written;
}

#else

OldBytes::OldBytes(const QString& path) {
    const int file = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (file < 0)
        return;
    struct stat info {};
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1) {
        otherNames = S_ISREG(info.st_mode) && info.st_nlink > 1;
        ::close(file);
        return;
    }
    handle = file;
    size = qint64(info.st_size);
}

void OldBytes::Close() {
    if (Held())
        ::close(int(handle));
    handle = -1;
}

bool OldBytes::Overwrite() {
    if (!Held())
        return false;
    const int file = int(handle);
    const std::vector<char> zeros(size_t(std::min(size, kBlock)), 0);
    bool written = true;
    for (qint64 done = 0; written && done < size;) {
        // The offset is explicit, so a short write simply continues from the bytes done so far.
        const ssize_t wrote = pwrite(file, zeros.data(), size_t(std::min(kBlock, size - done)), off_t(done));
        written = wrote > 0;
        done += wrote;
    }
    written = fdatasync(file) == 0 && written;
    Close();
    return written;
}

#endif

OldBytes::~OldBytes() {
    Close();
}

bool OldBytes::Held() const {
    return handle != -1;
}
