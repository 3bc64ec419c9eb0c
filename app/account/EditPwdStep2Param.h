#pragma once

#include <QString>
#include <QVariantMap>

// Opens EditPwdStep2Activity for the mobile number typed in step 1.
struct EditPwdStep2Param {
    static constexpr const char *Screen = "EditPwdStep2Activity";
    QString phone;

    static EditPwdStep2Param fromParam(const QVariant &param) {
        return {param.toMap().value(QStringLiteral("phone")).toString()};
    }
    QVariantMap toParam() const { return {{QStringLiteral("phone"), phone}}; }
};
