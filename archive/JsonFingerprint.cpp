/*
 * Hashes a stream of bytes in blocks of 32. Add first tops up the partial block kept from the call
 * before, then mixes whole blocks straight from the caller's buffer and keeps the tail, so block
 * borders depend only on the position in the stream. Value folds in the length, the tail and the
 * lanes without changing them, so more bytes may be added after it.
 */
#include "archive/JsonFingerprint.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr quint64 kPrime = 0x9E3779B97F4A7C15ull;
constexpr quint64 kOther = 0xBF58476D1CE4E5B9ull;

// by must lie in 1 to 63: a shift by 64 is undefined.
quint64 Rotate(quint64 value, int by) {
    return (value << by) | (value >> (64 - by));
}

quint64 Finish(quint64 value) {
    value ^= value >> 30;
    value *= kOther;
    value ^= value >> 27;
    value *= 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

} // namespace

// Four independent lanes of one word each per 32 bytes: the processor works on them side by side.
void JsonFingerprinter::Mix(const unsigned char* block) {
    for (int lane = 0; lane < 4; ++lane) {
        quint64 word;
        std::memcpy(&word, block + 8 * lane, 8);
        lanes[lane] = Rotate(lanes[lane] ^ (word * kPrime), 31) * kOther;
    }
}

void JsonFingerprinter::Add(const char* data, size_t size) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    total += size;
    if (carried > 0) {
        const size_t taken = std::min(size, sizeof carry - carried);
        std::memcpy(carry + carried, bytes, taken);
        carried += taken;
        bytes += taken;
        size -= taken;
        if (carried < sizeof carry)
            return;
        Mix(carry);
        carried = 0;
    }
    for (; size >= sizeof carry; bytes += sizeof carry, size -= sizeof carry)
        Mix(bytes);
    // Fewer than 32 bytes are left and nothing is carried here, so the tail starts carry afresh.
    std::memcpy(carry, bytes, size);
    carried = size;
}

quint64 JsonFingerprinter::Value() const {
    quint64 value = total * kPrime;
    for (size_t k = 0; k < carried; ++k)
        value = Rotate(value ^ carry[k], 8) * kOther;
    for (const quint64 lane : lanes)
        value = Rotate(value ^ Finish(lane), 27) * kPrime;
    return Finish(value);
}
