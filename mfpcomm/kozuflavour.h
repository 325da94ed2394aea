#pragma once

// Which of the two products this build is. KOZU_WINDOWS_BUILD comes from the
// build system (our own switch); the host's OS macros never decide it.
#ifndef KOZU_WINDOWS_BUILD
#error "KOZU_WINDOWS_BUILD must be set by the build system"
#endif

namespace kozu {

enum class Flavour { Linux, Windows };

inline constexpr Flavour kFlavour = KOZU_WINDOWS_BUILD ? Flavour::Windows : Flavour::Linux;
inline constexpr bool kWindowsBuild = kFlavour == Flavour::Windows;

}  // namespace kozu
