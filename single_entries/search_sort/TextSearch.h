#pragma once

#include "single_entries/MessageData.h"

#include <QString>
#include <atomic>
#include <vector>

// True when needle occurs in haystack, case-insensitively; both null-terminated UTF-16, each unit one character.
// A missing string or an empty needle never matches.
bool ContainsNoCase(const char16_t* haystack, const char16_t* needle);

// The scan of a search: lower-cases text unit by unit and writes the position of every record whose body contains it
// (as ContainsNoCase decides) into viewIndex[0..], in the order of records. Returns the number of matches. viewIndex
// must be at least as long as records; it is never resized, and its entries from the returned count on are left as
// they were. Uses a second thread for large record sets.
int SearchBodies(const std::vector<MessageData>& records, const QString& text, std::vector<int>& viewIndex);

// The same scan over the records at the given positions, in their order: found gets the matching positions, in that
// order, and nothing else. Every position must be within records. Uses a second thread for many positions. Once *stop
// turns true it ends within a few milliseconds and returns false, found then empty; stop may be null.
bool SearchPositions(const std::vector<MessageData>& records, const std::vector<int>& positions, const QString& text,
                     std::vector<int>& found, const std::atomic<bool>* stop = nullptr);
