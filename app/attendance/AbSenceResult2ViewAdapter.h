#pragma once

#include "AbSenceResultViewAdapter.h"

// One child of the per-child result: the child's name and "4次".
class AbSenceResult2ViewAdapter : public AbSenceResultViewAdapter {
    Q_OBJECT
public:
    AbSenceResult2ViewAdapter();

    // The child's name: the second "-" part of the record's key, or the whole key when it
    // has no second part.
    static QString childName(const QString &key);
    static QStringList texts(const QJsonObject &record);

protected:
    QStringList textsOf(const QJsonObject &record) const override { return texts(record); }
};
