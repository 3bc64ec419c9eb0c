#pragma once

#include "toolkit/MiViewAdapter.h"

#include <array>

class MiText;

// One row of the lesson schedule: the slot's title in a bordered cell at the left, the lesson
// in a wider one at the right, filled with a colour drawn anew each time when it links a
// lesson page.
class MyLessonViewAdapter : public MiViewAdapter {
    Q_OBJECT
public:
    static constexpr std::array<int, 5> FillColours{0xF69779, 0xFEC689, 0xC4DF9A, 0x6DCFF6,
                                                    0xBD8DBF};

    MyLessonViewAdapter();
    void setView(int position) override;

    MiText *titleText() const { return _title; }
    MiText *lessonText() const { return _lesson; }
    MiUI *lessonCell() const { return _right; }

private:
    MiUI *_left = nullptr;
    MiUI *_right = nullptr;
    MiText *_title = nullptr;
    MiText *_lesson = nullptr;
};
