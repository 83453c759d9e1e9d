#pragma once

#include <QString>
#include <QStringList>

// Writes sample application-data folders: <outDir>/Skype/<account>/main.db for each account, filled with a
// realistic chat history. The same options always give the same files.
struct SampleOptions {
    QString outDir;
    int accounts = 2;
    int messages = 1000; // per account
    int contacts = 50;   // distinct authors per account, besides the owner
    quint64 seed = 1;
    bool hostile = false; // adds contacts and rows with awkward names and values (about 90 extra rows)
};

// Returns the account folder names in the order written. Throws std::runtime_error when a file cannot be
// written and std::invalid_argument for impossible options.
QStringList WriteSampleProfiles(const SampleOptions& options);

// The contact names that hostile mode adds to every account (besides a case variant of the owner's name).
QStringList SampleHostileNames();
