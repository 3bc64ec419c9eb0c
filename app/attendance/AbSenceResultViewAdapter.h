#pragma once

#include "toolkit/MiViewAdapter.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

class MiText;

// One day of the per-day result: the date, "星期" and its weekday, the number absent.
class AbSenceResultViewAdapter : public MiViewAdapter {
    Q_OBJECT
public:
    AbSenceResultViewAdapter();
    void setView(int position) override;

    static QStringList texts(const QJsonObject &record);
    const QList<MiText *> &cellTexts() const { return _cells; }

protected:
    AbSenceResultViewAdapter(const QList<double> &widths);
    virtual QStringList textsOf(const QJsonObject &record) const { return texts(record); }

private:
    QList<MiText *> _cells;
};
