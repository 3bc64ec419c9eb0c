#pragma once

#include <QString>
#include <QVariantMap>

// Opens EditPwdStep3Activity: type 1 changes the login user's password (old and new), type 2
// sets a new one for the number step 2 verified, with the code that was checked there.
struct EditPwdStep3Param {
    static constexpr const char *Screen = "EditPwdStep3Activity";
    enum Type { Change = 1, Reset = 2 };

    int type = Change;
    QString phone; // Reset
    QString code;  // Reset

    static EditPwdStep3Param change() { return {Change, {}, {}}; }
    static EditPwdStep3Param reset(const QString &phone, const QString &code) {
        return {Reset, phone, code};
    }

    static EditPwdStep3Param fromParam(const QVariant &param) {
        const QVariantMap p = param.toMap();
        return {p.value(QStringLiteral("type")).toInt(),
                p.value(QStringLiteral("phone")).toString(),
                p.value(QStringLiteral("code")).toString()};
    }
    QVariantMap toParam() const {
        QVariantMap p{{QStringLiteral("type"), type}};
        if (type == Reset) {
            p.insert(QStringLiteral("phone"), phone);
            p.insert(QStringLiteral("code"), code);
        }
        return p;
    }
};
