#pragma once

// The application's colours, 24-bit RGB; -1 means none.
namespace Palette {
inline constexpr int None = -1;
inline constexpr int TitleBar = 0xF36C4F;
inline constexpr int Accent = 0xF26C4F;
inline constexpr int Page = 0xECECEC;
inline constexpr int Border = 0xCCCCCC;
inline constexpr int Disabled = 0xCCCCCC;
inline constexpr int Text = 0x333333;
inline constexpr int TextMid = 0x666666;
inline constexpr int TextLight = 0x999999;
inline constexpr int White = 0xFFFFFF;
// Buttons that delete or leave something.
inline constexpr int Danger = 0xE64340;
inline constexpr int Black = 0x000000;
// Invisible tap targets are painted in this colour at alpha 0.
inline constexpr int HotZone = 0xFF0000;
} // namespace Palette
