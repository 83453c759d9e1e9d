// The test-only sort and search calls, built on the public ones and the scan's match.
#include "tests/search_sort/SortSearchForTests.h"

#include "single_entries/search_sort/NoCaseMatch.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace {

// Gives the view that shows every record in its own place: 0, 1, 2 up to count - 1; empty for a
// count of 0.
std::vector<int> AllPositions(size_t count) {
    std::vector<int> positions(count);
    std::iota(positions.begin(), positions.end(), 0);
    return positions;
}

} // namespace

void SortRecords(std::vector<MessageData>& records, const ContactCache& contacts, int column, bool descending,
                 const QLocale& locale) {
    // The sort moves positions, not records, so the records are put in order afterwards.
    std::vector<int> order = AllPositions(records.size());
    SortView(order, int(order.size()), records, contacts, column, descending, locale, nullptr);
    std::vector<MessageData> sorted;
    sorted.reserve(records.size());
    // Each record is moved out of its old place, so a position may occur only once in order: a
    // second move would find an emptied record.
    for (int position : order)
        sorted.push_back(std::move(records[size_t(position)]));
    records.swap(sorted);
}

void SortRecords(std::vector<MessageData>& records, const ContactCache& contacts, int column, bool descending) {
    SortRecords(records, contacts, column, descending, SortLocale());
}

void SortView(std::vector<int>& viewIndex, int count, const std::vector<MessageData>& records,
              const ContactCache& contacts, int column, bool descending, const QLocale& locale) {
    SortView(viewIndex, count, records, contacts, column, descending, locale, nullptr);
}

void SortView(std::vector<int>& viewIndex, int count, const std::vector<MessageData>& records,
              const ContactCache& contacts, int column, bool descending) {
    SortView(viewIndex, count, records, contacts, column, descending, SortLocale());
}

bool ContainsNoCase(const char16_t* haystack, const char16_t* needle) {
    // The null tests must come before the length is taken, which reads the haystack up to its
    // first 0 unit.
    if (!haystack || !needle || !*needle)
        return false;
    const SearchSort::Needle prepared(needle);
    return SearchSort::BodyContains(haystack, qsizetype(std::char_traits<char16_t>::length(haystack)), prepared);
}

int SearchBodies(const std::vector<MessageData>& records, const QString& text, std::vector<int>& viewIndex) {
    std::vector<int> found;
    // No more positions are scanned than viewIndex has entries, so the matches fit when they are
    // copied over its start.
    SearchPositions(records, AllPositions(std::min(records.size(), viewIndex.size())), text, found);
    std::copy(found.begin(), found.end(), viewIndex.begin());
    return int(found.size());
}
