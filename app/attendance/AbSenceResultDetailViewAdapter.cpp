/*
 * Builds a row once in the constructor and then only rewrites its left text in setView(). That
 * text comes from the virtual entryText(), so a subclass changes what a row says without touching
 * the layout.
 */
#include "AbSenceResultDetailViewAdapter.h"

#include "shell/JsonFields.h"
#include "shell/Metrics.h"

#include "toolkit/MiText.h"
#include "toolkit/Palette.h"

#include <QJsonObject>

namespace {
constexpr double kInset = 0.05;
} // namespace

AbSenceResultDetailViewAdapter::AbSenceResultDetailViewAdapter()
    : MiViewAdapter(1, Metrics::StripHeight) {
    setButtonMode(false);
    addUI(1, Metrics::StripHeight, Palette::White, Palette::Border);
    _entry = addText(QString(), 0.05, Palette::TextMid);
    _entry->setLocationX(kInset);
    MiText *leave = addText(QStringLiteral("请假"), 0.05, Palette::TextLight);
    leave->setToParentRight(-kInset);
    leave->setVerticalCenter();
}

QString AbSenceResultDetailViewAdapter::entryText(const QJsonValue &entry) const {
    return JsonFields::text(entry.toObject(), "realname");
}

void AbSenceResultDetailViewAdapter::setView(int position) {
    _entry->setText(entryText(getData().at(position)));
    // The constructor leaves the empty label uncentred; its vertical place is set here, once it
    // has a text.
    _entry->setVerticalCenter();
}
