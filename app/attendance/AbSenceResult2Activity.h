#pragma once

#include "AbSenceResultActivity.h"

// The per-child result of the absence query: "学生姓名 | 缺勤次数" and one row per child; a
// child opens its absences.
class AbSenceResult2Activity : public AbSenceResultActivity {
    Q_OBJECT
public:
    AbSenceResult2Activity();

protected:
    void openRow(int position) override;
};
