#pragma once

#include "widgets/StripViewAdapter.h"

class CoverImageUI;
class MiText;

// One album of the class's list: the cover at the left, the title, the first 25 characters
// of the description and the creation date at the right.
class ClassPhotoViewAdapter : public StripViewAdapter {
    Q_OBJECT
public:
    static constexpr int MaxIntro = 25;

    ClassPhotoViewAdapter();
    void setView(int position) override;

    // The description as the row shows it: its first 25 characters.
    static QString introLine(const QString &intro);

    CoverImageUI *cover() const { return m_cover; }
    MiText *titleText() const { return m_title; }
    MiText *introText() const { return m_intro; }
    MiText *dateText() const { return m_date; }

private:
    CoverImageUI *m_cover = nullptr;
    MiText *m_title = nullptr;
    MiText *m_intro = nullptr;
    MiText *m_date = nullptr;
};
