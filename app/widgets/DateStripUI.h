#pragma once

#include "toolkit/MiUI.h"

#include <functional>

class MiImage;
class MiText;

// A white strip with a previous arrow at the left, a next arrow at the right and a centred
// grey title between them: the month calendar's header and the day strips of the attendance,
// statistics and lesson screens. The arrows sit in invisible zones wide enough for a finger.
class DateStripUI : public MiUI {
    Q_OBJECT
public:
    explicit DateStripUI(double height = 0.08, QGraphicsItem *parent = nullptr);

    void setTitle(const QString &text);
    QString title() const;

    std::function<void()> prevFunc;
    std::function<void()> nextFunc;

    MiUI *prevArrow() const { return m_prev; }
    MiUI *nextArrow() const { return m_next; }
    MiText *titleText() const { return m_title; }

private:
    MiUI *addArrow(const QString &drawable, double h, MiImage *&picture);

    MiUI *m_prev = nullptr;
    MiUI *m_next = nullptr;
    MiText *m_title = nullptr;
};
