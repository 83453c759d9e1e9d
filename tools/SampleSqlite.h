#pragma once

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// Thin owners of a connection and a statement for the generators (UTF-8 interface). Failures throw
// std::runtime_error with SQLite's message.
namespace sample {

class Db {
public:
    explicit Db(const std::string& path); // opens, creating the file when missing
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    void Exec(const std::string& sql); // one or more statements, no results
    int64_t LastInsertRowid() const;
    sqlite3* Handle() const { return handle; }
    void Close();

private:
    sqlite3* handle = nullptr;
};

class Stmt {
public:
    Stmt(Db& db, const std::string& sql);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    // The text must stay alive until Run() returns: it is bound without a copy.
    void BindText(int index, const std::string& text);
    void BindTextOrNull(int index, const std::string& text, bool isNull);
    void BindText(int index, std::string&& text) = delete; // a temporary would dangle
    void BindText(int index, const char* text);            // copied
    void BindTextOrNull(int index, std::string&& text, bool isNull) = delete;
    void BindInt(int index, int64_t value);
    void BindBlob(int index, const void* data, int size);
    void BindNull(int index);
    void Run(); // steps to the end and resets, ready for the next row

private:
    sqlite3* db;
    sqlite3_stmt* stmt = nullptr;
};

} // namespace sample
