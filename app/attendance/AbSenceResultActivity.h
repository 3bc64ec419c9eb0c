#pragma once

#include "shell/BaseActivity.h"

#include "toolkit/MiListView.h"

#include <QList>
#include <QStringList>

class MiText;

// The per-day result of the absence query: the class's caption, a header "日期 | 缺勤人数"
// and one row per day (date, weekday, number absent); a day opens its absent children.
// AbSenceResult2Activity shows the per-child result in the same frame.
class AbSenceResultActivity : public BaseActivity {
    Q_OBJECT
public:
    AbSenceResultActivity();
    void init() override;

    // "大一班出勤统计结果".
    static QString captionFor(const QString &className);

    MiText *captionText() const;
    const QList<MiText *> &headerTexts() const { return _header; }
    MiListView *listView() const { return _list; }

protected:
    struct Layout {
        QString title;
        QStringList header;
        QList<double> widths; // of the header cells
        MiListView::AdapterFactory adapter;
    };
    explicit AbSenceResultActivity(const Layout &layout);
    // A tap on the row at position.
    virtual void openRow(int position);

private:
    QString m_title;
    MiUI *_caption = nullptr;
    QList<MiText *> _header;
    MiListView *_list = nullptr;
};
