#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

// A remoting call answered: the answer's value.
struct ResultEvent {
    static inline const QString RESULT = QStringLiteral("result");
    QString type = RESULT;
    QVariant result;
};

Q_DECLARE_METATYPE(ResultEvent)
