// The sort of the Single Entries list by one of its columns.
#pragma once

#include "single_entries/MessageData.h"

#include <QLocale>
#include <atomic>
#include <vector>

// Columns: 0 message text (locale-aware, case-insensitive), 1 author's user name, 2 author's display name, 3 partner's
// display name (empty without a partner), all three locale-aware and case-sensitive, 4 time stamp. Descending puts
// greater keys first. Records without an author contact entry go after all others in a sort by column 1 or 2, in both
// directions. Records with equal keys keep their relative order, so the result is the same for the same input. Any
// other column leaves everything as it is.

// Reorders viewIndex[0..count) only, each entry a position in records, collating texts by locale. Stoppable from
// another thread: once *stop turns true it ends within a few milliseconds, returns false and leaves viewIndex as it
// was. Returns true when it finished (or had nothing to sort). stop may be null.
bool SortView(std::vector<int>& viewIndex, int count, const std::vector<MessageData>& records,
              const ContactCache& contacts, int column, bool descending, const QLocale& locale,
              const std::atomic<bool>* stop);

// The user's collation locale, as the sort uses it.
QLocale SortLocale();
