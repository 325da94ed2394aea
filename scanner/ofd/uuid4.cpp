/*
 * Formats two 64-bit draws of a small shift-and-xor generator as 32 hexadecimal digits. uuid4_init
 * or uuid4_set_state fills the shared state, and uuid4_generate then advances it without a lock,
 * so calls must not overlap. A state of two zero words only ever yields zeros, so one of the two
 * has to run first.
 */
#include "ofd/uuid4.h"

#include <cstdio>
#include <cstring>

namespace {

// The generator's state, process-wide.
std::uint64_t g_state[2] = {0, 0};

std::uint64_t xorshift128plus() {
    std::uint64_t x = g_state[0];
    const std::uint64_t y = g_state[1];
    g_state[0] = y;
    x ^= x << 23;
    g_state[1] = x ^ y ^ (x >> 18) ^ (y >> 5);
    return g_state[1] + y;
}

}  // namespace

int uuid4_init() {
    std::FILE* source = std::fopen("/dev/urandom", "rb");
    if (source == nullptr) {
        return -1;
    }
    unsigned char bytes[16];
    const std::size_t read = std::fread(bytes, 1, sizeof bytes, source);
    std::fclose(source);
    if (read != sizeof bytes) {
        return -1;
    }
    std::memcpy(&g_state[0], bytes, 8);
    std::memcpy(&g_state[1], bytes + 8, 8);
    return 0;
}

void uuid4_generate(char* dst) {
    static const char kTemplate[] = "xxxxxxxxxxxx4xxxyxxxxxxxxxxxxxxx";
    static const char kHex[] = "0123456789abcdef";
    static const char kVariant[] = "89ab";

    unsigned char bytes[16];
    const std::uint64_t numbers[2] = {xorshift128plus(), xorshift128plus()};
    for (int n = 0; n < 2; ++n) {
        for (int b = 0; b < 8; ++b) {
            // Lowest byte first by shifting, so a given state gives the same digits on machines of
            // either byte order.
            bytes[n * 8 + b] = static_cast<unsigned char>(numbers[n] >> (8 * b));
        }
    }
    int nibbleIndex = 0;
    char* out = dst;
    for (const char* t = kTemplate; *t != '\0'; ++t) {
        if (*t != 'x' && *t != 'y') {
            *out++ = *t;
            continue;
        }
        const unsigned char byte = bytes[nibbleIndex / 2];
        // The low half comes first: byte 0x3A is written as "a3".
        const int nibble = (nibbleIndex % 2 == 0) ? (byte & 0x0F) : (byte >> 4);
        *out++ = (*t == 'x') ? kHex[nibble] : kVariant[nibble & 3];
        // Advances only at "x" and "y", 31 times in all, so the last byte's high half goes unused.
        ++nibbleIndex;
    }
    *out = '\0';
}

void uuid4_set_state(std::uint64_t first, std::uint64_t second) {
    g_state[0] = first;
    g_state[1] = second;
}
