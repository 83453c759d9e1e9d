#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <vector>

// The benchmark program: each bench_*.cpp registers one group of figures; main runs them in order.
struct BenchOptions {
    int messages = 1000000;
    int runs = 5;
    QString dbPath;      // --db: an existing main.db to measure; empty: a generated one
    QString workDir;     // where generated profiles are kept between runs
    QString archivePath; // --archive: a chat export to measure; empty: a generated one
};

// A generated (or --db) account the groups share: the application-data folder and the first account's database.
struct BenchProfile {
    QString appDataPath; // folder holding Skype/<account>/main.db (empty with --db)
    QString dbPath;      // main.db of the first account
};

// Makes (or reuses) a generated profile folder with the given number of accounts and messages per account.
BenchProfile PrepareProfile(const BenchOptions& options, int accounts);

using BenchFunction = std::function<void(const BenchOptions&)>;
struct BenchRegistration {
    // A group run only when asked for (--only) is left out of a run of every group.
    BenchRegistration(int order, const char* group, BenchFunction run, bool onlyWhenAsked = false);
};

// The loader's statement stepped with every column read, nothing kept: the floor under a load. Returns the rows.
qint64 BareScan(const QString& dbPath);

// Points the chat client's data folder at folder while discover() runs, as the tests do (RoamingRedirect). Where that
// is not allowed (Windows outside Wine without the tests' opt-in) or fails, prints why the group is skipped and
// returns false without calling discover().
bool WithDataFolder(const char* group, const QString& folder, const std::function<void()>& discover);

// Prints "name: value unit" on one line, flushed at once.
void PrintFigure(const QString& name, double value, const char* unit);
double Median(std::vector<double> values);
double PeakRssMb();    // VmHWM; on Windows the peak working set
double CurrentRssMb(); // VmRSS; on Windows the working set
// So that PeakRssMb measures from now on. Windows keeps no resettable peak: there it stays the peak since the start.
void ResetPeakRss();

template <class F> double SecondsOf(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
