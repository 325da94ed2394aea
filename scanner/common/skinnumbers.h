#pragma once

// The skin numbers of the settings store (vonnCommon::getUiSkinType), made
// from the main ini's [Language] UiSkinType and UiLogo. Any other number
// selects no skin: a window then keeps its form's own look.

namespace kozu::scanner {

inline constexpr int kSkinBlue = 0;
inline constexpr int kSkinRedLogo = 1;  // red with the maker's logo
inline constexpr int kSkinRed = 2;      // red without the logo

}  // namespace kozu::scanner
