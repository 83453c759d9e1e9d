#pragma once

#include "bench/Bench.h"

// A chat export's opening beside the database page's load of as many messages, in one sitting: the load and the
// memory after it measured in a process of this program of its own (--only pageload), then both printed together
// with their ratios.
void PrintBesideDatabase(const BenchOptions& options, qint64 records, double openSeconds, double openRssMb);
