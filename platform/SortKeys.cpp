/*
 * Makes byte keys whose plain comparison orders texts as Qt's case-insensitive collator does,
 * using the Windows sort-key call. Construction settles on a system locale by checking, over a
 * fixed list of probe texts, that the system's keys give the same order as Qt; the outcome is
 * cached per locale for the whole process. Write then makes its keys with that locale and the
 * flags used in the trial. On other platforms no locale is found and Write returns 0.
 */
#include "platform/SortKeys.h"

#ifdef _WIN32
#include <QCollator>
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <vector>
#include <windows.h>

namespace {

// Must match the case setting of the collator in ChooseLocale: without NORM_IGNORECASE "a" and "A"
// would get different keys while Qt calls them equal, and no locale would pass the trial.
constexpr DWORD kFlags = LCMAP_SORTKEY | NORM_IGNORECASE;

int WriteKey(const wchar_t* localeName, const QString& text, uint8_t* out, int room) {
    // LCMapStringEx rejects a source length of 0, so the empty text is answered before the call.
    if (text.isEmpty())
        return 0;
    const auto units = reinterpret_cast<const wchar_t*>(text.utf16());
    // For sort keys the sizes are in bytes and count the closing 0.
    const int written = LCMapStringEx(localeName, kFlags, units, int(text.size()), reinterpret_cast<wchar_t*>(out),
                                      room, nullptr, nullptr, 0);
    // A result of 12 bytes gives length 11. A key that fits is therefore at most room - 1 long,
    // which lets callers read a larger return as "did not fit".
    if (written > 0)
        return written - 1;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return 0;
    // A destination size of 0 makes the call write nothing and return the bytes needed, closing 0
    // included.
    const int needed = LCMapStringEx(localeName, kFlags, units, int(text.size()), nullptr, 0, nullptr, nullptr, 0);
    return needed > room ? needed : 0;
}

std::vector<uint8_t> Key(const wchar_t* localeName, const QString& text) {
    std::vector<uint8_t> key(size_t(text.size()) * 4 + 16);
    int length = WriteKey(localeName, text, key.data(), int(key.size()));
    // If 28 bytes were offered and 40 are needed, WriteKey returns 40, the buffer grows to 40 and
    // the second call returns 39.
    if (length >= int(key.size())) {
        key.resize(size_t(length));
        length = WriteKey(localeName, text, key.data(), int(key.size()));
    }
    // Cuts off the closing 0 and the unused tail, which a vector comparison would otherwise count.
    // After a failure the key is empty, and AgreesWithQt relies on that.
    key.resize(size_t(std::max(length, 0)));
    return key;
}

// Texts whose order tells locales and comparison settings apart.
const QStringList& Probes() {
    static const QStringList probes = [] {
        QStringList texts{QString(),
                          QStringLiteral("a"),
                          QStringLiteral("A"),
                          QStringLiteral("b"),
                          QStringLiteral("B"),
                          QStringLiteral("z"),
                          QStringLiteral("Z"),
                          QStringLiteral("ab"),
                          QStringLiteral("A b"),
                          QStringLiteral("a-b"),
                          QStringLiteral("ab-"),
                          QStringLiteral("a'b"),
                          QStringLiteral("a_b"),
                          QStringLiteral("a.b"),
                          QStringLiteral("co-op"),
                          QStringLiteral("coop"),
                          QStringLiteral("co op"),
                          QStringLiteral("-"),
                          QStringLiteral("&lt;b&gt;"),
                          QStringLiteral("!"),
                          QStringLiteral("1"),
                          QStringLiteral("2"),
                          QStringLiteral("9"),
                          QStringLiteral("10"),
                          QStringLiteral("ch"),
                          QStringLiteral("h"),
                          QStringLiteral("hrad"),
                          QStringLiteral("chata"),
                          QStringLiteral("cz"),
                          QStringLiteral("ll"),
                          QStringLiteral("lz"),
                          QStringLiteral("dz"),
                          QStringLiteral("aa"),
                          QStringLiteral("oe"),
                          QStringLiteral("ss"),
                          QStringLiteral("strasse"),
                          QStringLiteral("o"),
                          QStringLiteral("apple"),
                          QStringLiteral("Apple"),
                          QStringLiteral("APPLE"),
                          QStringLiteral("Bar"),
                          QStringLiteral("zebra"),
                          QStringLiteral("ost"),
                          QStringLiteral("Ost"),
                          QStringLiteral("anna"),
                          QStringLiteral("Anna B"),
                          QStringLiteral("bob"),
                          QStringLiteral("I"),
                          QStringLiteral("i")};
        // Accents, other letters and digits, written out so that the source stays ASCII.
        for (const char16_t* text :
             {u"\u00e4",       u"\u00c4",     u"\u00e1",     u"\u00e0",     u"\u00e2",    u"\u00e5",      u"\u00e6",
              u"\u00e7",       u"\u00e9",     u"\u00e8",     u"\u00ea",     u"\u00eb",    u"\u00c9",      u"\u00f1",
              u"\u00f6",       u"\u00d6",     u"\u00f8",     u"\u00df",     u"\u0153",    u"\u0142",      u"\u0131",
              u"\u0130",       u"i\u0307",    u"\u010d",     u"\u0161",     u"\u017e",    u"\u0119",      u"\u00bd",
              u"\u00b2",       u"\u0661",     u"\u0968",     u"\u03b1",     u"\u0416",    u"\u05d0",      u"\u674e",
              u"\U0001F600 x", u"b\u00e4r",   u"\u00c4rger", u"\u00c4pfel", u"\u00d6st",  u"stra\u00dfe", u"zo\u00eb",
              u"\u00e9mile",   u"\u00c9mile", u"\u00f8rjan", u"\u00e5s",    u"\u00fcber", u"a\u00a0b"})
            texts << QString::fromUtf16(text);
        return texts;
    }();
    return probes;
}

bool AgreesWithQt(const wchar_t* localeName, const QCollator& qt) {
    const QStringList& probes = Probes();
    std::vector<std::vector<uint8_t>> keys;
    keys.reserve(size_t(probes.size()));
    for (const QString& text : probes) {
        keys.push_back(Key(localeName, text));
        // The empty probe rightly has an empty key; for any other text it means failure.
        if (keys.back().empty() && !text.isEmpty())
            return false; // the system cannot make keys for this locale
    }
    // Pairs are tried both ways round and each text with itself, so texts that Qt calls equal must
    // have equal keys too. One differing pair refuses the locale.
    for (qsizetype i = 0; i < probes.size(); ++i) {
        for (qsizetype j = 0; j < probes.size(); ++j) {
            const auto& ki = keys[size_t(i)];
            const auto& kj = keys[size_t(j)];
            const int byKey = ki < kj ? -1 : (kj < ki ? 1 : 0);
            const int byQt = qt.compare(probes[i], probes[j]);
            // Only the sign of Qt's answer counts: 7 becomes 1 - 0 = 1 and -3 becomes 0 - 1 = -1,
            // the values byKey can take.
            if (byKey != (byQt > 0) - (byQt < 0))
                return false;
        }
    }
    return true;
}

// Qt's collator names the system locale by the locale's short name where it knows it, and takes the user's default
// locale for every other (with any alternate sort order chosen there); so the locale's own name is tried first, then
// the user's default. The choice is made once per locale.
std::optional<std::wstring> ChooseLocale(const QLocale& locale) {
    static std::mutex mutex;
    static std::map<QString, std::optional<std::wstring>> chosen;
    const QString id = locale.bcp47Name();
    // Held during the trial too, so a second thread asking for the same locale waits and finds the
    // answer instead of repeating the work. A negative answer is stored as well.
    const std::lock_guard<std::mutex> lock(mutex);
    if (const auto known = chosen.find(id); known != chosen.end())
        return known->second;
    QCollator qt(locale);
    qt.setCaseSensitivity(Qt::CaseInsensitive);
    // No value means that neither candidate agreed; an empty string means the user's default
    // locale.
    std::optional<std::wstring> result;
    const std::wstring own = id.toStdWString();
    if (IsValidLocaleName(own.c_str()) && AgreesWithQt(own.c_str(), qt))
        result = own;
    else if (AgreesWithQt(LOCALE_NAME_USER_DEFAULT, qt))
        result = std::wstring();
    chosen.emplace(id, result);
    return result;
}

} // namespace

SystemSortKeys::SystemSortKeys(const QLocale& locale) {
    // An empty name alone cannot tell the user's default from no locale at all, so found has to be
    // tested first, as Write does.
    if (const auto chosen = ChooseLocale(locale)) {
        found = true;
        name = *chosen;
    }
}

int SystemSortKeys::Write(const QString& text, uint8_t* out, int room) const {
    if (!found)
        return 0;
    // LOCALE_NAME_USER_DEFAULT is a null pointer, whereas an empty string would name the invariant
    // locale, so the empty name has to be translated here.
    return WriteKey(name.empty() ? LOCALE_NAME_USER_DEFAULT : name.c_str(), text, out, room);
}
#else
SystemSortKeys::SystemSortKeys(const QLocale&) {}

int SystemSortKeys::Write(const QString&, uint8_t*, int) const {
    return 0;
}
#endif
