#pragma once

#include "Metrics.h"

#include "toolkit/Palette.h"

#include <QList>
#include <QString>

class MiButton;
class MiImage;
class MiText;
class MiUI;

// The recurring looks of the screens, by name. A screen builds its parts through these so
// that a look is written once (the widget takes its style as a parameter):
//
//     Styles::row(page, "修改密码", Styles::SettingRow);          // white strip with arrow
//     Styles::button(page, "提交", Styles::WideButton);           // accent button, centred
//     MiUI *add = Styles::titleButton(titleLayout(), "drawable_ic_add_fff");
//     MiUI *zone = Styles::hotZone(parent, 0.13, 0.08);           // invisible tap target
struct TextStyle {
    double size = 0.05; // of the screen width
    int color = Palette::TextMid;
    bool bold = false;
};

struct RowStyle {
    double height = Metrics::StripHeight;
    int background = Palette::White;
    TextStyle text{0.05, Palette::TextMid};
    double textX = 0.03; // the text's left edge
    bool arrow = true;   // drawable_ic_goRight at the right end
    double arrowWidth = 0.03;
    double arrowRight = 0.04; // the arrow's distance from the right edge
};

// The label's size follows the button's height (MiButton).
struct ButtonStyle {
    double width = Metrics::FormWidth;
    double height = 0.08;
    int background = Palette::Accent;
    int border = Palette::None;
    int textColor = Palette::White;
    bool bold = false;
    double corner = 0.015;
};

// A captioned form field: the caption above a white bordered box with its value inside.
struct FieldStyle {
    double width = Metrics::FormWidth;
    double height = 0.07;
    TextStyle caption{0.04, Palette::TextMid};
    TextStyle value{0.055, Palette::Text};
    int placeholderColor = Palette::Border; // the value's colour before a choice is made
    double valueX = 0.02;
    double captionGap = 0.01; // between caption and box
    double corner = 0;
};

namespace Styles {

inline constexpr RowStyle SettingRow{};
inline constexpr RowStyle PlainRow{
    Metrics::StripHeight, Palette::White, {0.05, Palette::TextMid}, 0.03, false};
// A white strip with one grey centred line (a list's caption).
inline constexpr TextStyle CaptionText{0.05, Palette::TextLight};

inline constexpr ButtonStyle WideButton{};
inline constexpr ButtonStyle LoginButton{
    0.86, 0.075, Palette::Accent, Palette::None, Palette::White, true, 0.015};
// A second choice under a wide button: white, framed.
inline constexpr ButtonStyle PlainButton{Metrics::FormWidth, 0.08,  Palette::White, Palette::Border,
                                         Palette::Text,      false, 0.015};
// Deleting and leaving.
inline constexpr ButtonStyle DangerButton{
    Metrics::FormWidth, 0.08, Palette::Danger, Palette::None, Palette::White, false, 0.015};
// The two buttons at the bottom of a small dialog.
inline constexpr ButtonStyle DialogButton{
    0.35, 0.08, Palette::White, Palette::Border, Palette::Text, false, 0};

inline constexpr FieldStyle SelectField{};
// A choice whose value and prompt both stay grey (the leave and statistics forms).
inline constexpr FieldStyle LightField{Metrics::FormWidth,
                                       0.07,
                                       {0.04, Palette::TextMid},
                                       {0.055, Palette::TextLight},
                                       Palette::TextLight,
                                       0.02,
                                       0.01,
                                       0};
inline constexpr FieldStyle InputField{Metrics::FormWidth,
                                       0.07,
                                       {0.04, Palette::TextMid},
                                       {0.05, Palette::Text},
                                       Palette::Border,
                                       0.02,
                                       0.01,
                                       0};

// An invisible area that takes presses (an alpha-0 fill counts as painted): a drag surface,
// or what lies under a picture or label too small for a finger.
MiUI *hotZone(MiUI *parent, double w, double h);
// The same in button mode: set its clickFunc.
MiUI *tapZone(MiUI *parent, double w, double h);
// A tap zone holding a centred picture (title-bar and tool-bar buttons, arrows).
MiUI *iconZone(MiUI *parent, double w, double h, const QString &drawable, double iconW,
               double iconH);
// A title-bar button at the right end (or the left with atLeft): a zone as high as the title
// bar holding the centred picture.
MiUI *titleButton(MiUI *titleLayout, const QString &drawable, bool atLeft = false);

MiText *text(MiUI *parent, const QString &text, const TextStyle &style);
// A full-width strip with its text at textX and, when the style says, the arrow; tappable.
MiUI *row(MiUI *parent, const QString &text, const RowStyle &style = SettingRow);
// A button of the style, centred horizontally in its parent.
MiButton *button(MiUI *parent, const QString &text, const ButtonStyle &style = WideButton);
// A white full-width strip with one centred grey line; the text is the strip's first child.
MiUI *captionStrip(MiUI *parent, const QString &text = QString());
MiText *captionOf(MiUI *strip);
// The section banner (drawable_ic_title_bg, 0.4 wide) with its white caption, 0.03 from the
// left of its parent; the caller places it vertically.
MiImage *banner(MiUI *parent, const QString &text, double textSize);
// One row of a table: white cells with grey borders, as wide as the fractions given, side by
// side from the left, each with its text centred; the labels, in the same order.
QList<MiText *> tableCells(MiUI *parent, const QList<double> &widths, double height,
                           const TextStyle &style = {0.05, Palette::TextMid});

} // namespace Styles
