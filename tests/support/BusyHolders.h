#pragma once

#include "store/CppSQLite3.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

// Ways another program holds a database: a writer makes a transaction's start wait, a reader its commit.
// Each takes an open connection and returns what must stay alive while the hold lasts.
struct BusyHolder {
    const char* what;
    std::function<CppSQLite3Query(CppSQLite3DB&)> hold;
};

inline std::vector<BusyHolder> BusyHolders() {
    return {
        {"writer",
         [](CppSQLite3DB& db) {
             EXPECT_EQ(db.ExecuteCommand("begin immediate transaction;"), 0);
             return CppSQLite3Query();
         }},
        {"reader", [](CppSQLite3DB& db) { return db.OpenQuery("select id from Messages"); }},
    };
}
