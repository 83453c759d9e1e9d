// The message-text column: the key maker chosen for the locale, and the collator itself where none agrees with it.
#include "single_entries/search_sort/FoldedKeys.h"
#include "single_entries/search_sort/IcuKeys.h"
#include "single_entries/search_sort/KeyedTextOrder.h"
#include "single_entries/search_sort/SystemKeys.h"

#include <QCollator>
#include <iterator>

namespace SearchSort {

namespace {

// Last resort, correct but slow: the collator compares every pair.
std::vector<uint32_t> CollatorTextOrder(const Sequence& seq, bool descending, const QLocale& locale, const Stop& stop) {
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<uint32_t> order(seq.size);
    for (size_t i = 0; i < seq.size; ++i)
        order[i] = uint32_t(i);
    // Ties fall back to the position, since std::sort is not stable; this holds in both
    // directions. With bodies "a", "B", "b" and descending set, "B" and "b" compare equal, so the
    // order is 1, 2, 0 and not 2, 1, 0.
    const auto less = [&](uint32_t a, uint32_t b) {
        const int c = collator.compare(seq[a].body, seq[b].body);
        if (c != 0)
            return descending ? c > 0 : c < 0;
        return a < b;
    };
    // A set stop flag leaves the sort as SortStopped, and the half-sorted order is dropped with
    // it.
    std::sort(order.begin(), order.end(), Stoppable(less, stop));
    return order;
}

// The keys must order texts as QCollator does; checked on a few texts before they are trusted.
template <typename Keyer> bool KeysAgreeWithQt(const Keyer& keyer, const QLocale& locale) {
    QCollator qt(locale);
    qt.setCaseSensitivity(Qt::CaseInsensitive);
    // Pairs such as "B" and "b" test that case is ignored, "10" and "9" whether digits compare as
    // text or as numbers, "A b" and "a-b" the weight of space and hyphen.
    const QString probes[] = {QStringLiteral("a"),   QStringLiteral("B"),  QStringLiteral("b"),
                              QString(QChar(0xe4)),  QStringLiteral("ab"), QStringLiteral("A b"),
                              QStringLiteral("a-b"), QStringLiteral("10"), QStringLiteral("9")};
    std::vector<uint8_t> keys[std::size(probes)];
    for (size_t i = 0; i < std::size(probes); ++i) {
        // A new arena for each text, so that its key starts at data().
        KeyArena arena;
        const uint32_t length = keyer(probes[i], arena);
        keys[i].assign(arena.data(), arena.data() + length);
    }
    for (size_t i = 0; i < std::size(probes); ++i) {
        for (size_t j = 0; j < std::size(probes); ++j) {
            // Bytes compare unsigned from the left, and a key that is a prefix of another comes
            // first.
            const int byKey = keys[i] < keys[j] ? -1 : (keys[j] < keys[i] ? 1 : 0);
            const int byQt = qt.compare(probes[i], probes[j]);
            // compare() promises only a sign, so it is cut to -1, 0 or 1. Equality must agree too:
            // texts Qt holds equal need identical keys, or they would lose their relative order.
            if (byKey != (byQt > 0) - (byQt < 0))
                return false;
        }
    }
    return true;
}

} // namespace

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
    // Also reached when ICU is usable but its keys failed the check.
    if (const SystemKeyer probe(locale); probe.valid() && KeysAgreeWithQt(probe, locale))
        return KeyedTextOrder(
            seq, descending, [&] { return SystemKeyer(locale); }, stop);
    return CollatorTextOrder(seq, descending, locale, stop);
}

} // namespace SearchSort
