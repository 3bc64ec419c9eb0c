#pragma once

#include "shell/BaseActivity.h"

#include <array>

class MainMenuUI;
class MiText;

// The teacher's attendance menu, "考勤管理": the school's name, and four entries (daily
// attendance, absences per day, absences per child, leave approval).
class AttendanceActivity : public BaseActivity {
    Q_OBJECT
public:
    AttendanceActivity();
    void init() override;

    MainMenuUI *entry(int i) const { return _entries.at(i); }
    MiText *schoolText() const { return _school; }

private:
    void onEntry(const QString &name);

    MiText *_school = nullptr;
    std::array<MainMenuUI *, 4> _entries{};
};
