#pragma once

#include "store/DatabaseClasses.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

// Ways another program holds a database: a writer makes a transaction's start wait, a reader its commit.
// Each takes an open connection and returns what must stay alive while the hold lasts.
struct BusyHolder {
    const char* what;
    std::function<Query(Database&)> hold;
};

inline std::vector<BusyHolder> BusyHolders() {
    return {
        {"writer",
         [](Database& db) {
             EXPECT_EQ(db.ExecuteCommand("begin immediate transaction;"), 0);
             return Query();
         }},
        {"reader", [](Database& db) { return db.OpenQuery("select id from Messages"); }},
    };
}
