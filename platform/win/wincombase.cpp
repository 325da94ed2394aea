/*
 * Parses the braced text form of a GUID at fixed character positions. CLSIDFromString first checks
 * length, braces and dashes, which lets readHex index the text without bounds checks of its own.
 * The fields are gathered in a local GUID and copied out at the end, so the caller's value is
 * unchanged on failure.
 */
#include "win/wincombase.h"

#include <cstddef>

namespace kozu::platform::win {

namespace {

constexpr std::size_t kBracedLength = 38;
// Offsets of the dashes in the braced text.
constexpr std::size_t kDashes[] = {9, 14, 19, 24};

int hexValue(WCHAR c) {
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    if (c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    return -1;
}

// The value of `digits` hex digits at `at`; false when one is not a digit.
bool readHex(const WCHAR* text, std::size_t at, std::size_t digits, std::uint32_t* value) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int d = hexValue(text[at + i]);
        if (d < 0) {
            return false;
        }
        // Each digit moves the earlier ones up four bits: "1f" gives 1, then 16 + 15 = 31. Eight
        // digits just fill the 32 bits.
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    *value = v;
    return true;
}

}  // namespace

HRESULT CLSIDFromString(const WCHAR* text, GUID* clsid) {
    if (text == nullptr || clsid == nullptr) {
        return E_INVALIDARG;
    }
    std::size_t length = 0;
    // Stops after 39 characters at most, so overlong text is rejected without being scanned to its
    // end.
    while (length <= kBracedLength && text[length] != 0) {
        ++length;
    }
    if (length != kBracedLength || text[0] != L'{' || text[kBracedLength - 1] != L'}') {
        return CO_E_CLASSSTRING;
    }
    for (const std::size_t dash : kDashes) {
        if (text[dash] != L'-') {
            return CO_E_CLASSSTRING;
        }
    }
    GUID guid{};
    std::uint32_t value = 0;
    if (!readHex(text, 1, 8, &value)) {
        return CO_E_CLASSSTRING;
    }
    guid.Data1 = value;
    if (!readHex(text, 10, 4, &value)) {
        return CO_E_CLASSSTRING;
    }
    guid.Data2 = static_cast<std::uint16_t>(value);
    if (!readHex(text, 15, 4, &value)) {
        return CO_E_CLASSSTRING;
    }
    guid.Data3 = static_cast<std::uint16_t>(value);
    // Two bytes before the last dash, six after it.
    const std::size_t byteAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    // These bytes are stored in text order: "ae5b" gives 0xae, then 0x5b. The offsets step over
    // the dash at 24.
    for (std::size_t i = 0; i < 8; ++i) {
        if (!readHex(text, byteAt[i], 2, &value)) {
            return CO_E_CLASSSTRING;
        }
        guid.Data4[i] = static_cast<std::uint8_t>(value);
    }
    *clsid = guid;
    return NOERROR;
}

}  // namespace kozu::platform::win
