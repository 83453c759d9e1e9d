// talvoro-bench-floor [--runs K] [--delete tenth|all --copy PATH] MAIN_DB
// The benchmark's database work on the sqlite3 C API alone, with neither the program's wrapper nor Qt: the message
// load's query, each row stepped and every column read as UTF-16 text as the bare scan reads it; or, on a fresh copy
// each run, the deletion of every tenth or of every loaded message as Delete Selected runs it. Built from this one
// source for Linux and for Windows, it shows what the system underneath (Wine too) costs, beside which the
// benchmark's own figures are read.
#include "FloorStatements.h" // the SQL texts of store/Statements.h

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#endif

namespace {

volatile std::uintptr_t sink = 0;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// As the benchmark prints its figures.
void PrintFigure(const std::string& name, double value, const char* unit) {
    std::printf("%s: %.*f %s\n", name.c_str(), value < 10 ? 3 : value < 1000 ? 2 : 0, value, unit);
    std::fflush(stdout);
}

// The arguments in UTF-8: on Windows taken in UTF-16, since the arguments' own code page cannot hold every name.
std::vector<std::string> Arguments(int argc, char** argv) {
#ifdef _WIN32
    (void)argc;
    (void)argv;
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; wide && i < count; ++i) {
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string text(size_t(std::max(bytes, 1)), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), bytes, nullptr, nullptr);
        text.resize(text.size() - 1);
        arguments.push_back(text);
    }
    LocalFree(wide);
    return arguments;
#else
    return std::vector<std::string>(argv, argv + argc);
#endif
}

// Fails with the connection's message.
[[noreturn]] void Fail(sqlite3* db, const char* what) {
    std::fprintf(stderr, "talvoro-bench-floor: %s: %s\n", what, db ? sqlite3_errmsg(db) : "out of memory");
    std::exit(1);
}

sqlite3* Open(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        Fail(db, path.c_str());
    return db;
}

void Execute(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(db, sql);
}

// Steps the load's query over the file; with ids, keeps the id of each message the load keeps (one with a body).
long long Scan(const std::string& path, std::vector<sqlite3_int64>* ids) {
    sqlite3* db = Open(path);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, TALVORO_SELECT_MESSAGES, -1, &stmt, nullptr) != SQLITE_OK)
        Fail(db, "select");
    const int columns = sqlite3_column_count(stmt);
    long long rows = 0;
    std::uintptr_t sum = 0; // keeps the column reads from being optimised away
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i)
            sum += reinterpret_cast<std::uintptr_t>(sqlite3_column_text16(stmt, i));
        if (ids) {
            const auto body = static_cast<const char16_t*>(sqlite3_column_text16(stmt, 1));
            if (body && *body)
                ids->push_back(sqlite3_column_int64(stmt, 0));
        }
        ++rows;
    }
    sink = sum;
    if (rc != SQLITE_DONE)
        Fail(db, "select");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// As Delete Selected runs it: secure delete, one immediate transaction, the prepared statement once per id.
void Delete(const std::string& path, const std::vector<sqlite3_int64>& ids) {
    sqlite3* db = Open(path);
    Execute(db, TALVORO_SECURE_DELETE);
    Execute(db, TALVORO_BEGIN_IMMEDIATE);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, TALVORO_DELETE_BY_ID, -1, &stmt, nullptr) != SQLITE_OK)
        Fail(db, "delete");
    for (const sqlite3_int64 id : ids) {
        sqlite3_bind_int64(stmt, 1, id);
        if (sqlite3_step(stmt) != SQLITE_DONE || sqlite3_changes(db) != 1)
            Fail(db, "delete");
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    Execute(db, TALVORO_COMMIT_TRANSACTION);
    sqlite3_close(db);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: talvoro-bench-floor [--runs K] [--delete tenth|all --copy PATH] MAIN_DB\n"
                 "The benchmark's bare scan (or, on a fresh copy at PATH each run, a deletion) on the sqlite3 C API\n"
                 "alone; the median of K runs (default 5).\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = Arguments(argc, argv);
    int runs = 5;
    std::string path, deletion, copy;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--runs" && hasValue)
            runs = std::atoi(arguments[++i].c_str());
        else if (argument == "--delete" && hasValue)
            deletion = arguments[++i];
        else if (argument == "--copy" && hasValue)
            copy = arguments[++i];
        else if (i + 1 == arguments.size() && argument[0] != '-')
            path = argument;
        else
            return Usage();
    }
    if (path.empty() || runs < 1 || (!deletion.empty() && ((deletion != "tenth" && deletion != "all") || copy.empty())))
        return Usage();

    std::vector<double> seconds, cpu;
    if (deletion.empty()) {
        long long rows = 0;
        for (int run = 0; run < runs; ++run) {
            const double cpuStart = CpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            rows = Scan(path, nullptr);
            seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            cpu.push_back(CpuSeconds() - cpuStart);
        }
        PrintFigure("floor_scan", Median(seconds), "s");
        PrintFigure("floor_scan_cpu", Median(cpu), "s");
        PrintFigure("floor_scan_rows", double(rows), "rows");
        return 0;
    }

    // The rows the list holds after a load, in its order; every tenth of them is row 0, 10, 20, … of the list.
    std::vector<sqlite3_int64> loaded, chosen;
    Scan(path, &loaded);
    const size_t step = deletion == "all" ? 1 : 10;
    for (size_t i = 0; i < loaded.size(); i += step)
        chosen.push_back(loaded[i]);
    const std::filesystem::path source = std::filesystem::u8path(path), target = std::filesystem::u8path(copy);
    for (int run = 0; run < runs; ++run) {
        std::error_code error;
        std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, error);
        if (error) {
            std::fprintf(stderr, "talvoro-bench-floor: cannot copy %s to %s: %s\n", path.c_str(), copy.c_str(),
                         error.message().c_str());
            return 1;
        }
        const double cpuStart = CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        Delete(copy, chosen);
        seconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        cpu.push_back((CpuSeconds() - cpuStart) * 1000);
        std::filesystem::remove(target, error);
    }
    const std::string name = deletion == "all" ? "floor_delete_all" : "floor_delete_10pct";
    PrintFigure(name, Median(seconds), "ms");
    PrintFigure(name + "_cpu", Median(cpu), "ms");
    PrintFigure(name + "_rows", double(chosen.size()), "rows");
    return 0;
}
