// The scan of a search over the bodies of the Single Entries list.
#pragma once

#include "single_entries/MessageData.h"

#include <QString>
#include <atomic>
#include <vector>

// Lower-cases text unit by unit and gives in found, in their order, the positions among the given ones whose body
// contains it, case ignored one unit at a time (single-unit case mappings only); nothing else. A 0 unit ends a body;
// the empty text matches nothing. Every position must be within records. Uses a second thread for many positions.
// Once *stop turns true it ends within a few milliseconds and returns false, found then empty; stop may be null.
bool SearchPositions(const std::vector<MessageData>& records, const std::vector<int>& positions, const QString& text,
                     std::vector<int>& found, const std::atomic<bool>* stop = nullptr);
