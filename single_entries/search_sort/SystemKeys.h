// Text keys from the system, where Qt's collator compares with the system's collation (Windows).
#pragma once

#include "platform/SortKeys.h"
#include "single_entries/search_sort/KeyArena.h"

#include <QLocale>
#include <QString>

namespace SearchSort {

// Elsewhere the system has no keys and valid() is false.
class SystemKeyer {
public:
    explicit SystemKeyer(const QLocale& locale) : keys(locale) {}
    bool valid() const { return keys.valid(); }
    uint32_t operator()(const QString& text, KeyArena& arena) const {
        // The system's keys take about three bytes a character, up to seven and a half in message texts with markup
        // (punctuation has weights of its own); a key that does not fit costs two more calls, a fifth more in all.
        int room = int(text.size()) * 8 + 16;
        for (;;) {
            const int length = keys.Write(text, arena.Room(size_t(room)), room);
            if (length < room) {
                arena.Commit(size_t(length));
                return uint32_t(length);
            }
            room = length;
        }
    }

private:
    SystemSortKeys keys;
};

} // namespace SearchSort
