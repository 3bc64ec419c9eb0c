#pragma once

#include "toolkit/MiViewAdapter.h"

#include <QJsonObject>

class MiText;

// One row of the message feed, and of the memo and class-notice lists: an icon, a title
// line, a second line cut to 26 characters, and the date on the right.
class MessageViewAdapter : public MiViewAdapter {
    Q_OBJECT
public:
    static constexpr int MaxSecondLine = 26;

    MessageViewAdapter();
    void setView(int position) override;

    // The texts a row shows for a feed row.
    static QString titleLine(const QJsonObject &row);
    static QString secondLine(const QJsonObject &row); // already cut
    static QString dateText(const QJsonObject &row);   // "" for the clock-in row
    static QString cut(const QString &text);

    MiText *titleText() const { return _title; }
    MiText *contentText() const { return _content; }
    MiText *dateLabel() const { return _date; }

private:
    MiUI *_icon = nullptr;
    MiText *_glyph = nullptr;
    MiText *_title = nullptr;
    MiText *_content = nullptr;
    MiText *_date = nullptr;
};
