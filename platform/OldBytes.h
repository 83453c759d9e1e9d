#pragma once

#include <QString>
#include <cstdint>

// A file's bytes held open so they can be overwritten with zeros once another file has taken its name: a replaced
// file's space is given back to the disk with its old content readable there otherwise. Best effort: a
// copy-on-write file system or an SSD may keep the old blocks elsewhere.
class OldBytes {
public:
    // Opens path for writing without changing it. Nothing is held when path is not a plain file or has other names
    // (hard links): those name a file someone keeps, whose bytes are not ours to clear.
    explicit OldBytes(const QString& path);
    // Closes without writing.
    ~OldBytes();
    OldBytes(const OldBytes&) = delete;
    OldBytes& operator=(const OldBytes&) = delete;

    bool Held() const;
    // Not held because the file has other names.
    bool OtherNames() const { return otherNames; }
    // Writes zeros over every byte, flushes them to disk and closes; false when a write failed.
    bool Overwrite();

private:
    void Close();

    std::intptr_t handle = -1;
    qint64 size = 0;
    bool otherNames = false;
};
