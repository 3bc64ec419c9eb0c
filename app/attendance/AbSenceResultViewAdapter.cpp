/*
 * Fills a table row from one record: the cells are built from a list of widths, and setView()
 * writes the strings of textsOf() into them in order. A subclass can pass other widths and
 * override textsOf().
 */
#include "AbSenceResultViewAdapter.h"

#include "shell/CommonFunc.h"
#include "shell/JsonFields.h"
#include "shell/Metrics.h"
#include "shell/Styles.h"

#include "toolkit/MiText.h"

AbSenceResultViewAdapter::AbSenceResultViewAdapter()
    : AbSenceResultViewAdapter({1.0 / 3, 1.0 / 3, 1.0 / 3}) {}

AbSenceResultViewAdapter::AbSenceResultViewAdapter(const QList<double> &widths)
    : MiViewAdapter(1, Metrics::StripHeight) {
    _cells = Styles::tableCells(this, widths, Metrics::StripHeight);
}

QStringList AbSenceResultViewAdapter::texts(const QJsonObject &record) {
    const QString key = JsonFields::text(record, "key");
    return {key, QStringLiteral("星期") + CommonFunc::getWeek(key),
            QString::number(JsonFields::integer(record, "rows"))};
}

void AbSenceResultViewAdapter::setView(int position) {
    const QStringList shown = textsOf(getData().at(position).toObject());
    // value(i) gives an empty string past the end, so a record with fewer texts than cells blanks
    // the rest.
    for (int i = 0; i < _cells.size(); ++i)
        _cells[i]->setText(shown.value(i));
}
