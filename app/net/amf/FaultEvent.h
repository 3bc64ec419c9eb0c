#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

// A remoting call answered with a fault: the gateway's fault object (code, description, ...).
struct FaultEvent {
    static inline const QString FAULT = QStringLiteral("fault");
    QString type = FAULT;
    QVariant fault;

    QString description() const {
        return fault.toMap().value(QStringLiteral("description")).toString();
    }
};

Q_DECLARE_METATYPE(FaultEvent)
