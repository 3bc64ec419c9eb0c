#pragma once

// Sizes that more than one screen uses, as fractions of the usable screen (widths of its
// width, heights of its height) unless they say pixels.
namespace Metrics {
inline constexpr double TitleBarHeight = 0.08;
inline constexpr double BottomMenuHeight = 0.09;
// A tab page of the main frame: between the title bar and the bottom menu.
inline constexpr double FragmentHeight = 1 - TitleBarHeight - BottomMenuHeight;
// Everything under the title bar.
inline constexpr double BodyHeight = 1 - TitleBarHeight;
// White strips: setting rows, caption strips, date strips.
inline constexpr double StripHeight = 0.08;
// Forms and their buttons span this much of the width, centred.
inline constexpr double FormWidth = 0.92;
// Title-bar buttons at either end: the finger's target, the picture inside it.
inline constexpr double TitleButtonWidth = 0.2;
inline constexpr double TitleIconWidth = 0.05;
// iPhone-6-class devices: the status bar band above the usable screen, in pixels.
inline constexpr int StatusBarOffset = 40;
} // namespace Metrics
