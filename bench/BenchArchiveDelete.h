#pragma once

#include "bench/Bench.h"

#include <QString>

// The archive group's deletion figures, on copies of the chat export at path.
void RunArchiveDeletes(const BenchOptions& options, const QString& path);
