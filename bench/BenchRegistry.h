#pragma once

#include "bench/Bench.h"

#include <vector>

// The groups registered by the bench_*.cpp files, sorted by their order number.
struct BenchGroup {
    int order = 0;
    QString name;
    BenchFunction run;
    bool onlyWhenAsked = false;
};

std::vector<BenchGroup> RegisteredGroups();
