#pragma once

#include <QtGlobal>
#include <cstddef>
#include <string_view>

// What tells one messages.json from another: a 64-bit hash of every byte, the same whether the text is given whole or
// in pieces of any size. Not made to resist someone crafting a collision: it tells a file changed by accident or by
// another program.
class JsonFingerprinter {
public:
    void Add(const char* data, size_t size);
    quint64 Value() const;

private:
    void Mix(const unsigned char* block);

    quint64 lanes[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};
    unsigned char carry[32] = {};
    size_t carried = 0;
    quint64 total = 0;
};

inline quint64 JsonFingerprint(std::string_view json) {
    JsonFingerprinter fingerprint;
    fingerprint.Add(json.data(), json.size());
    return fingerprint.Value();
}
