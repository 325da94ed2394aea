#pragma once

// Document identifiers: 32 lower-case hexadecimal digits without dashes, in
// the layout of a random (version 4) identifier: "4" at position 13 and one
// of 8, 9, a, b at position 17 (counting from 1). The digits come from a
// xorshift128+ generator whose two state words are process-wide, zero at
// start, and reseeded from the system's random source before each
// identifier. Only the GUI thread uses them.

#include <cstdint>

// Reads 16 bytes of "/dev/urandom" into the state (the first eight into the
// first word, in the machine's byte order). 0 when all 16 bytes were read,
// -1 otherwise; the state then stays as it was.
int uuid4_init();

// Writes 32 characters and a terminating zero byte into `dst`, which holds
// at least kUuid4BufferBytes bytes.
void uuid4_generate(char* dst);

// Size of the buffer uuid4_generate writes into.
inline constexpr int kUuid4BufferBytes = 33;

// Sets the two state words (for tests: a known state gives known digits).
void uuid4_set_state(std::uint64_t first, std::uint64_t second);
