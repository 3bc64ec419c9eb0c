#pragma once

#include "shell/BaseFragment.h"
#include "shell/ScreenLink.h"

#include <array>

class MainMenuUI;
class MiImage;
class MiText;

// The home tab: the school and class being worked with (a parent can switch between the
// classes of the children) and the two rows of feature buttons, daily management and class
// management. What the first row offers depends on the role.
class HomeFragment : public BaseFragment {
    Q_OBJECT
public:
    static constexpr int NoClassColor = 0xFF0000;
    static constexpr int ClassColor = 0x999999;

    HomeFragment();

    // Lays the page out for the logged-in role and shows the selected class.
    void init() override;

    // Button index 0..3 of row 1 (daily management) or row 2 (class management).
    MainMenuUI *menuButton(int row, int index) const;
    MiText *classText() const { return _classText; }
    MiUI *moreArea() const { return _more; }
    // The buttons a user can see now.
    int visibleButtonCount() const;

    // How taps open their screens (tests record them).
    OpenFunc openFunc;

private:
    MiImage *addHeading(const QString &text, qreal y);
    void layRow(int row, qreal y);
    void onMenuClick(const QString &name);
    void showClass(const QString &text, int color);
    void chooseClass();
    void open(const ScreenLink &link);

    MiUI *_classLine = nullptr;
    MiText *_classText = nullptr;
    MiUI *_more = nullptr;
    std::array<MainMenuUI *, 4> _row1{};
    std::array<MainMenuUI *, 4> _row2{};
};
