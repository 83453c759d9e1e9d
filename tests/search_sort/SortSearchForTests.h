// The sort and search as only the tests call them: the whole list at once, no stop, the bare match.
#pragma once

#include "single_entries/search_sort/Sorting.h"
#include "single_entries/search_sort/TextSearch.h"

// Reorders the records themselves, as SortView orders a view of all of them; by the user's collation locale unless
// one is given.
void SortRecords(std::vector<MessageData>& records, const ContactCache& contacts, int column, bool descending);
void SortRecords(std::vector<MessageData>& records, const ContactCache& contacts, int column, bool descending,
                 const QLocale& locale);

// SortView without a stop; by the user's collation locale unless one is given.
void SortView(std::vector<int>& viewIndex, int count, const std::vector<MessageData>& records,
              const ContactCache& contacts, int column, bool descending);
void SortView(std::vector<int>& viewIndex, int count, const std::vector<MessageData>& records,
              const ContactCache& contacts, int column, bool descending, const QLocale& locale);

// True when needle occurs in haystack, case-insensitively as the search scan matches; both null-terminated UTF-16,
// each unit one character. A missing string or an empty needle never matches.
bool ContainsNoCase(const char16_t* haystack, const char16_t* needle);

// The search scan over all records: writes the positions of the matches into viewIndex[0..], in the order of records,
// and returns their number. Looks at no more records than viewIndex holds; its entries from the count on stay as they
// were.
int SearchBodies(const std::vector<MessageData>& records, const QString& text, std::vector<int>& viewIndex);
