#include "single_entries/search_sort/Sorting.h"

#include "platform/SortKeys.h"

#include <QCollator>
#include <QStringView>
#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <thread>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(TALVORO_HAVE_ICU)
#include <unicode/ucol.h>
#endif

namespace {

// The sequence being sorted: all records, or the records that the first entries of a view stand for.
struct Sequence {
    const std::vector<MessageData>& records;
    const int* view; // null: records themselves
    size_t size;
    const MessageData& operator[](size_t i) const { return view ? records[size_t(view[i])] : records[i]; }
};

// Below this many items a second thread costs more than it saves.
constexpr size_t kParallelThreshold = 50000;

// Thrown at a check point once the stop flag is set; caught where the sort began, which then leaves its input alone.
struct SortStopped {};

// The stop flag of one sort, looked at between phases, every so many items of a loop and every so many comparisons.
class Stop {
public:
    explicit Stop(const std::atomic<bool>* flag) : flag(flag) {}
    void Check() const {
        if (flag && flag->load(std::memory_order_relaxed))
            throw SortStopped();
    }
    void Every(size_t i) const {
        if ((i & 1023) == 0)
            Check();
    }

private:
    const std::atomic<bool>* flag;
};

// The comparison less that looks at the stop flag every 4096 calls. Each copy the sort makes counts for itself, in
// a register: a shared counter would cost every comparison a store (and two cores sharing one, far more).
template <class Less> class StoppableLess {
public:
    StoppableLess(const Less& less, const Stop& stop) : less(&less), stop(&stop) {}
    template <class A, class B> bool operator()(const A& a, const B& b) {
        if ((++calls & 4095) == 0)
            stop->Check();
        return (*less)(a, b);
    }

private:
    const Less* less;
    const Stop* stop;
    size_t calls = 0;
};

template <class Less> StoppableLess<Less> Stoppable(const Less& less, const Stop& stop) {
    return StoppableLess<Less>(less, stop);
}

// Runs first here and second on another thread; an exception of either is thrown here once both have ended.
template <class First, class Second> void BothAtOnce(First&& first, Second&& second) {
    std::exception_ptr secondError;
    std::thread thread([&] {
        try {
            second();
        } catch (...) {
            secondError = std::current_exception();
        }
    });
    try {
        first();
    } catch (...) {
        thread.join();
        throw;
    }
    thread.join();
    if (secondError)
        std::rethrow_exception(secondError);
}

// Room for n elements in a scratch vector. Each fresh 4 KiB page of a large buffer costs a fault on first touch, which
// adds up to more than the sort itself for tens of megabytes; huge pages, where the system offers them, take 512 at a
// time.
template <class T> void ReserveFresh(std::vector<T>& v, size_t n) {
    v.reserve(n);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(v.data()) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(v.data() + n) & ~(kHuge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

template <class T> void ResizeFresh(std::vector<T>& v, size_t n) {
    ReserveFresh(v, n);
    v.resize(n);
}

// Bytes of many keys back to back. Room() hands out writable space without clearing it; Commit() keeps what was used.
class KeyArena {
public:
    uint8_t* Room(size_t bytes) {
        if (used + bytes > room.size()) {
            std::vector<uint8_t> larger;
            ResizeFresh(larger, std::max(room.size() * 2, used + bytes));
            std::copy(room.begin(), room.begin() + std::ptrdiff_t(used), larger.begin());
            room.swap(larger);
        }
        return room.data() + used;
    }
    void Commit(size_t bytes) { used += bytes; }
    void Reserve(size_t bytes) {
        if (bytes > room.size())
            ResizeFresh(room, bytes);
    }
    size_t size() const { return used; }
    const uint8_t* data() const { return room.data(); }

private:
    std::vector<uint8_t> room;
    size_t used = 0;
};

template <class F> void ForHalves(size_t size, F&& work) {
    if (size < kParallelThreshold) {
        work(size_t(0), size);
        return;
    }
    const size_t middle = size / 2;
    BothAtOnce([&] { work(size_t(0), middle); }, [&] { work(middle, size); });
}

// ---- Integer keys: columns 1 to 4 ------------------------------------------------------------------------------

// Stable LSD radix sort of (key << 32 | position) by key, 16 bits at a time; returns the positions in their new order.
std::vector<uint32_t> RadixOrder(std::vector<uint64_t>& items, const Stop& stop) {
    std::vector<uint64_t> buffer;
    ResizeFresh(buffer, items.size());
    std::vector<size_t> counts(65537);
    for (int shift = 32; shift < 64; shift += 16) {
        stop.Check();
        std::fill(counts.begin(), counts.end(), 0);
        for (uint64_t item : items)
            ++counts[((item >> shift) & 0xffff) + 1];
        if (std::find(counts.begin(), counts.end(), items.size()) != counts.end())
            continue; // every key has the same digit here
        for (size_t d = 0; d < 65536; ++d)
            counts[d + 1] += counts[d];
        for (uint64_t item : items)
            buffer[counts[(item >> shift) & 0xffff]++] = item;
        items.swap(buffer);
    }
    stop.Check();
    std::vector<uint32_t> order;
    ResizeFresh(order, items.size());
    for (size_t i = 0; i < items.size(); ++i)
        order[i] = uint32_t(items[i]);
    return order;
}

std::vector<uint32_t> TimestampOrder(const Sequence& seq, bool descending, const Stop& stop) {
    std::vector<uint64_t> items;
    ResizeFresh(items, seq.size);
    for (size_t i = 0; i < seq.size; ++i) {
        stop.Every(i);
        uint32_t key = uint32_t(seq[i].timestamp) ^ 0x80000000u; // signed order as unsigned
        if (descending)
            key = ~key;
        items[i] = (uint64_t(key) << 32) | i;
    }
    return RadixOrder(items, stop);
}

// Collation ranks of the contact texts a column uses: there are few contacts, so each text is compared once here and
// the records are then sorted by integer rank.
class ContactRanks {
public:
    static constexpr uint32_t kMissing = 0xffffffffu;

    ContactRanks(const ContactCache& contacts, bool displayName, const QCollator& collator) {
        std::vector<std::pair<const QString*, int>> texts;
        texts.reserve(contacts.size() + 1);
        static const QString kEmpty;
        texts.emplace_back(&kEmpty, -1); // no partner entry sorts as the empty text
        int largest = -1;
        for (const auto& [position, contact] : contacts) {
            texts.emplace_back(displayName ? &contact.displayName : &contact.name, position);
            largest = std::max(largest, position);
        }
        std::sort(texts.begin(), texts.end(), [&](const auto& a, const auto& b) {
            const int c = collator.compare(*a.first, *b.first);
            return c != 0 ? c < 0 : a.second < b.second;
        });
        if (largest >= 0 && largest < (1 << 24))
            table.assign(size_t(largest) + 1, kMissing);
        uint32_t rank = 0;
        for (size_t i = 0; i < texts.size(); ++i) {
            if (i > 0 && collator.compare(*texts[i - 1].first, *texts[i].first) != 0)
                ++rank;
            const int position = texts[i].second;
            if (position == -1 && texts[i].first == &kEmpty)
                emptyRank = rank;
            else if (position >= 0 && size_t(position) < table.size())
                table[size_t(position)] = rank;
            else
                others.emplace(position, rank);
        }
        rankCount = rank + 1;
    }

    // Rank of the contact entry at this position, kMissing without one.
    uint32_t Of(int position) const {
        if (position >= 0 && size_t(position) < table.size())
            return table[size_t(position)];
        if (position == -1)
            return kMissing;
        const auto it = others.find(position);
        return it == others.end() ? kMissing : it->second;
    }

    uint32_t emptyRank = 0;
    uint32_t rankCount = 0;

private:
    std::vector<uint32_t> table;
    std::unordered_map<int, uint32_t> others;
};

std::vector<uint32_t> ContactOrder(const Sequence& seq, const ContactCache& contacts, int column, bool descending,
                                   const QLocale& locale, const Stop& stop) {
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseSensitive);
    const ContactRanks ranks(contacts, column != 1, collator);
    std::vector<uint64_t> items;
    ResizeFresh(items, seq.size);
    for (size_t i = 0; i < seq.size; ++i) {
        stop.Every(i);
        const MessageData& record = seq[i];
        uint32_t rank = ranks.Of(column == 3 ? record.partnerContact : record.authorContact);
        uint32_t key;
        if (rank == ContactRanks::kMissing && column != 3) {
            key = ranks.rankCount; // without an author entry: after all others, either way
        } else {
            if (rank == ContactRanks::kMissing)
                rank = ranks.emptyRank;
            key = descending ? ranks.rankCount - 1 - rank : rank;
        }
        items[i] = (uint64_t(key) << 32) | i;
    }
    return RadixOrder(items, stop);
}

// ---- Message text: column 0 -------------------------------------------------------------------------------------

// One item with the first 16 bytes of its collation key (big-endian, zero-padded) and the whole key for ties.
struct TextEntry {
    uint64_t head0 = 0;
    uint64_t head1 = 0;
    const uint8_t* key = nullptr;
    uint32_t keyLength = 0;
    uint32_t position = 0;
};

// Keys compare as byte strings, a shorter key before a longer one that begins with it.
inline int CompareKeys(const TextEntry& a, const TextEntry& b) {
    const int c = std::memcmp(a.key, b.key, std::min(a.keyLength, b.keyLength));
    if (c != 0)
        return c;
    return a.keyLength == b.keyLength ? 0 : (a.keyLength < b.keyLength ? -1 : 1);
}

void SortEntries(std::vector<TextEntry>& entries, bool descending, const Stop& stop) {
    // Keys first, then the position: a total order, so the two sorted halves merge into the one possible result.
    auto less = [descending](const TextEntry& a, const TextEntry& b) {
        int c = 0;
        if (a.head0 != b.head0)
            c = a.head0 < b.head0 ? -1 : 1;
        else if (a.head1 != b.head1)
            c = a.head1 < b.head1 ? -1 : 1;
        else
            c = CompareKeys(a, b);
        if (c != 0)
            return descending ? c > 0 : c < 0;
        return a.position < b.position;
    };
    if (entries.size() < kParallelThreshold) {
        std::sort(entries.begin(), entries.end(), Stoppable(less, stop));
        return;
    }
    const auto middle = entries.begin() + std::ptrdiff_t(entries.size() / 2);
    BothAtOnce([&] { std::sort(entries.begin(), middle, Stoppable(less, stop)); },
               [&] { std::sort(middle, entries.end(), Stoppable(less, stop)); });
    std::vector<TextEntry> merged;
    ResizeFresh(merged, entries.size());
    std::merge(entries.begin(), middle, middle, entries.end(), merged.begin(), Stoppable(less, stop));
    entries.swap(merged);
}

// Builds every item's key on both cores (makeKeyer() gives each core its own key maker), sorts by key and returns the
// positions in their new order. The keys are freed on return.
template <class MakeKeyer>
std::vector<uint32_t> KeyedTextOrder(const Sequence& seq, bool descending, MakeKeyer makeKeyer, const Stop& stop) {
    std::vector<TextEntry> entries;
    ResizeFresh(entries, seq.size);
    KeyArena arenas[2];
    ForHalves(seq.size, [&](size_t begin, size_t end) {
        KeyArena& arena = arenas[begin == 0 ? 0 : 1];
        arena.Reserve((end - begin) * 64);
        auto keyer = makeKeyer();
        std::vector<size_t> offsets(end - begin);
        for (size_t i = begin; i < end; ++i) {
            stop.Every(i - begin);
            offsets[i - begin] = arena.size();
            entries[i].keyLength = keyer(seq[i].body, arena);
            entries[i].position = uint32_t(i);
        }
        for (size_t i = begin; i < end; ++i) {
            TextEntry& entry = entries[i];
            entry.key = arena.data() + offsets[i - begin];
            uint8_t head[16] = {};
            std::memcpy(head, entry.key, std::min<size_t>(16, entry.keyLength));
            for (int b = 0; b < 8; ++b) {
                entry.head0 = (entry.head0 << 8) | head[b];
                entry.head1 = (entry.head1 << 8) | head[8 + b];
            }
        }
    });
    stop.Check();
    SortEntries(entries, descending, stop);
    std::vector<uint32_t> order;
    ResizeFresh(order, entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        order[i] = entries[i].position;
    return order;
}

// Without a collator (the C locale, or no collation data) Qt compares the case-folded units one by one, a unit that
// ends a surrogate pair folded as the whole character. The key holds those values in an order-keeping code of one byte
// for ASCII, two up to 0x3fff and four above.
struct FoldedKeyer {
    uint32_t operator()(const QString& text, KeyArena& arena) const {
        const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
        uint8_t* const begin = arena.Room(size_t(text.size()) * 4);
        uint8_t* out = begin;
        char32_t last = 0;
        for (qsizetype u = 0; u < text.size(); ++u) {
            char32_t code = units[u];
            if (code < 0x80) {
                *out++ = uint8_t((code >= 'A' && code <= 'Z') ? code + 32 : code);
                last = code;
                continue;
            }
            if (QChar::isLowSurrogate(code) && QChar::isHighSurrogate(last))
                code = QChar::surrogateToUcs4(char16_t(last), char16_t(code));
            last = units[u];
            const char32_t folded = QChar::toCaseFolded(code);
            if (folded < 0x80) {
                *out++ = uint8_t(folded);
            } else if (folded < 0x4000) {
                *out++ = uint8_t(0x80 + (folded >> 8));
                *out++ = uint8_t(folded);
            } else {
                *out++ = 0xc0;
                *out++ = uint8_t(folded >> 16);
                *out++ = uint8_t(folded >> 8);
                *out++ = uint8_t(folded);
            }
        }
        arena.Commit(size_t(out - begin));
        return uint32_t(out - begin);
    }
};

// Last resort, correct but slow: the collator compares every pair.
std::vector<uint32_t> CollatorTextOrder(const Sequence& seq, bool descending, const QLocale& locale, const Stop& stop) {
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<uint32_t> order(seq.size);
    for (size_t i = 0; i < seq.size; ++i)
        order[i] = uint32_t(i);
    const auto less = [&](uint32_t a, uint32_t b) {
        const int c = collator.compare(seq[a].body, seq[b].body);
        if (c != 0)
            return descending ? c > 0 : c < 0;
        return a < b;
    };
    std::sort(order.begin(), order.end(), Stoppable(less, stop));
    return order;
}

#if defined(TALVORO_HAVE_ICU)
// The collation library under Qt's collator; it gives the collation keys that Qt's collator only hands out one heap
// object at a time.
struct IcuCollation {
    decltype(&ucol_open) open = &ucol_open;
    decltype(&ucol_close) close = &ucol_close;
    decltype(&ucol_setAttribute) setAttribute = &ucol_setAttribute;
    decltype(&ucol_getSortKey) getSortKey = &ucol_getSortKey;

    bool usable() const { return open && close && setAttribute && getSortKey; }

    // A collator set up as QCollator sets up its own for case-insensitive comparison; null when it cannot be opened.
    UCollator* OpenCaseInsensitive(const QLocale& locale) const {
        const QByteArray name = locale.bcp47Name().replace(QLatin1Char('-'), QLatin1Char('_')).toLatin1();
        UErrorCode status = U_ZERO_ERROR;
        UCollator* collator = open(name.constData(), &status);
        if (U_FAILURE(status))
            return nullptr;
        setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        status = U_ZERO_ERROR;
        setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        status = U_ZERO_ERROR;
        setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
        status = U_ZERO_ERROR;
        setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
        return collator;
    }

    // Appends the key of text, without its terminating 0, to arena; returns its length. The empty text gets the empty
    // key, below every other, as QCollator orders it.
    uint32_t AppendKey(const UCollator* collator, const QString& text, KeyArena& arena) const {
        if (text.isEmpty())
            return 0;
        size_t room = size_t(text.size()) * 3 + 16;
        for (;;) {
            const int32_t length = getSortKey(collator, reinterpret_cast<const UChar*>(text.constData()),
                                              int32_t(text.size()), arena.Room(room), int32_t(room));
            if (length <= 0)
                return 0;
            if (size_t(length) <= room) {
                arena.Commit(size_t(length) - 1);
                return uint32_t(length - 1);
            }
            room = size_t(length);
        }
    }
};

const IcuCollation& Icu() {
    static const IcuCollation icu;
    return icu;
}

// One core's key maker: its own collator, closed with it.
class IcuKeyer {
public:
    IcuKeyer(const IcuCollation& icu, const QLocale& locale) : icu(icu), collator(icu.OpenCaseInsensitive(locale)) {}
    IcuKeyer(IcuKeyer&& other) noexcept : icu(other.icu), collator(other.collator) { other.collator = nullptr; }
    IcuKeyer(const IcuKeyer&) = delete;
    IcuKeyer& operator=(const IcuKeyer&) = delete;
    IcuKeyer& operator=(IcuKeyer&&) = delete;
    ~IcuKeyer() {
        if (collator)
            icu.close(collator);
    }
    bool valid() const { return collator != nullptr; }
    uint32_t operator()(const QString& text, KeyArena& arena) const {
        return collator ? icu.AppendKey(collator, text, arena) : 0;
    }

private:
    const IcuCollation& icu;
    UCollator* collator;
};

#endif

// The keys must order texts as QCollator does; checked on a few texts before they are trusted.
template <typename Keyer> bool KeysAgreeWithQt(const Keyer& keyer, const QLocale& locale) {
    QCollator qt(locale);
    qt.setCaseSensitivity(Qt::CaseInsensitive);
    const QString probes[] = {QStringLiteral("a"),   QStringLiteral("B"),  QStringLiteral("b"),
                              QString(QChar(0xe4)),  QStringLiteral("ab"), QStringLiteral("A b"),
                              QStringLiteral("a-b"), QStringLiteral("10"), QStringLiteral("9")};
    std::vector<uint8_t> keys[std::size(probes)];
    for (size_t i = 0; i < std::size(probes); ++i) {
        KeyArena arena;
        const uint32_t length = keyer(probes[i], arena);
        keys[i].assign(arena.data(), arena.data() + length);
    }
    for (size_t i = 0; i < std::size(probes); ++i) {
        for (size_t j = 0; j < std::size(probes); ++j) {
            const int byKey = keys[i] < keys[j] ? -1 : (keys[j] < keys[i] ? 1 : 0);
            const int byQt = qt.compare(probes[i], probes[j]);
            if (byKey != (byQt > 0) - (byQt < 0))
                return false;
        }
    }
    return true;
}

// The system's collation keys, where Qt's collator compares with the system's collation (Windows).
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

std::vector<uint32_t> TextOrder(const Sequence& seq, bool descending, const QLocale& locale, const Stop& stop) {
    if (locale.language() == QLocale::C)
        return KeyedTextOrder(
            seq, descending, [] { return FoldedKeyer(); }, stop);
#if defined(TALVORO_HAVE_ICU)
    const IcuCollation& icu = Icu();
    if (icu.usable()) {
        const IcuKeyer probe(icu, locale);
        if (!probe.valid()) // QCollator falls back to the same comparison
            return KeyedTextOrder(
                seq, descending, [] { return FoldedKeyer(); }, stop);
        if (KeysAgreeWithQt(probe, locale))
            return KeyedTextOrder(
                seq, descending, [&] { return IcuKeyer(icu, locale); }, stop);
    }
#endif
    if (const SystemKeyer probe(locale); probe.valid() && KeysAgreeWithQt(probe, locale))
        return KeyedTextOrder(
            seq, descending, [&] { return SystemKeyer(locale); }, stop);
    return CollatorTextOrder(seq, descending, locale, stop);
}

// order[i] is the position of the item that goes to position i; an empty order means a column without a sort.
std::vector<uint32_t> OrderFor(const Sequence& seq, const ContactCache& contacts, int column, bool descending,
                               const QLocale& locale, const Stop& stop) {
    switch (column) {
    case 0:
        return TextOrder(seq, descending, locale, stop);
    case 1:
    case 2:
    case 3:
        return ContactOrder(seq, contacts, column, descending, locale, stop);
    case 4:
        return TimestampOrder(seq, descending, stop);
    default:
        return {};
    }
}

} // namespace

QLocale SortLocale() {
    return QLocale::system().collation();
}

void SortRecords(std::vector<MessageData>& records, const ContactCache& contacts, int column, bool descending,
                 const QLocale& locale) {
    if (column < 0 || column > 4 || records.size() < 2)
        return;
    std::vector<uint32_t> order =
        OrderFor(Sequence{records, nullptr, records.size()}, contacts, column, descending, locale, Stop(nullptr));
    // Gather into a new vector: the reads are independent, so with a look-ahead their cache misses overlap.
    std::vector<MessageData> sorted;
    ReserveFresh(sorted, records.size());
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i + kAhead < order.size())
            __builtin_prefetch(&records[order[i + kAhead]]);
        sorted.push_back(std::move(records[order[i]]));
    }
    records.swap(sorted);
}

bool SortView(std::vector<int>& viewIndex, int count, const std::vector<MessageData>& records,
              const ContactCache& contacts, int column, bool descending, const QLocale& locale,
              const std::atomic<bool>* stop) {
    if (column < 0 || column > 4)
        return true;
    const size_t size = std::min(size_t(std::max(count, 0)), viewIndex.size());
    if (size < 2)
        return true;
    // A view entry outside records would make every key lookup unsafe: leave such a view alone.
    if (std::any_of(viewIndex.begin(), viewIndex.begin() + std::ptrdiff_t(size),
                    [&](int p) { return p < 0 || size_t(p) >= records.size(); }))
        return true;
    std::vector<uint32_t> order;
    try {
        order = OrderFor(Sequence{records, viewIndex.data(), size}, contacts, column, descending, locale, Stop(stop));
    } catch (const SortStopped&) {
        return false;
    }
    const std::vector<int> before(viewIndex.begin(), viewIndex.begin() + std::ptrdiff_t(size));
    for (size_t i = 0; i < size; ++i)
        viewIndex[i] = before[order[i]];
    return true;
}

void SortView(std::vector<int>& viewIndex, int count, const std::vector<MessageData>& records,
              const ContactCache& contacts, int column, bool descending, const QLocale& locale) {
    SortView(viewIndex, count, records, contacts, column, descending, locale, nullptr);
}

void SortRecords(std::vector<MessageData>& records, const ContactCache& contacts, int column, bool descending) {
    SortRecords(records, contacts, column, descending, SortLocale());
}

void SortView(std::vector<int>& viewIndex, int count, const std::vector<MessageData>& records,
              const ContactCache& contacts, int column, bool descending) {
    SortView(viewIndex, count, records, contacts, column, descending, SortLocale());
}
