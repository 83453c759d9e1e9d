#pragma once

// A file layer over the system's, made SQLite's default for as long as the object lives, that stands for a disk
// refusing the journal's clearing after a commit: the first write of zeros over the start of a rollback journal or
// WAL (which SQLite itself never writes: its own zeroed journal header is shorter, and a WAL header is never zero)
// fails, or goes through and then announces "clearing" on the standard output and never returns, for a parent to
// kill. Every other read and write goes to the disk as it is.
class JournalFaults {
public:
    enum class Fault { FailWrite, HangAfterWrite };
    explicit JournalFaults(Fault fault);
    ~JournalFaults();
    JournalFaults(const JournalFaults&) = delete;
    JournalFaults& operator=(const JournalFaults&) = delete;

    // Whether a clearing write was seen.
    bool Struck() const;
};
