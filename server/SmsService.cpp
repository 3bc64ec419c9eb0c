/*
 * Answers a request for an SMS code: it checks the caller's signature, the request time and the
 * phone number, then draws a code, logs it and stores its digest in sms_codes. The order matters,
 * since nothing is drawn, logged or written until the checks have passed. The same digest goes
 * into the table and into the answer, both made with the key held since construction.
 */
#include "SmsService.h"

#include "ApiReply.h"
#include "ConstantTime.h"
#include "Database.h"
#include "DatabaseError.h"
#include "RequestClock.h"
#include "ServerLog.h"
#include "protocol/Digest.h"

#include <QDateTime>
#include <QRandomGenerator>

SmsService::SmsService(Database &db, QString smsKey) : m_db(db), m_key(std::move(smsKey)) {}

QString SmsService::signatureFor(const QString &key, const QString &ip, const QString &phone,
                                 const QString &time) {
    return protocol::smsSignature(key, ip, phone, time);
}

QString SmsService::codeDigest(const QString &key, const QString &code, const QString &phone) {
    return protocol::smsCodeDigest(key, code, phone);
}

QJsonObject SmsService::send(const QUrlQuery &query) {
    const auto field = [&](const char *name) {
        return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
    };
    const QString ip = field("ip");
    const QString phone = field("phone");
    const QString time = field("time");
    // The signature covers ip, phone and time exactly as decoded here, so changing one of them
    // after signing makes the comparison fail. The freshness check below can therefore rely on the
    // time it reads.
    const QString sign = field("sign");
    // Lower-case hexadecimal as the client writes it, compared in constant time.
    if (!ConstantTime::equal(sign.toLatin1(), signatureFor(m_key, ip, phone, time).toLatin1()))
        return ApiReply::fail(QStringLiteral("签名错误，请求被拒绝"));
    if (!RequestClock::isFresh(time))
        return ApiReply::fail(RequestClock::kSkewedMsg);
    if (phone.isEmpty())
        return ApiReply::fail(QStringLiteral("请填写手机号"));
    if (phone.size() > 20 ||
        !std::all_of(phone.begin(), phone.end(), [](QChar c) { return c.isDigit(); }))
        return ApiReply::fail(QStringLiteral("手机号格式不正确"));

    // bounded(1000000) gives 0 to 999999, and the padding keeps six digits: 42 becomes "000042".
    const QString code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6,
                                                  10, QLatin1Char('0'));
    const QString digest = codeDigest(m_key, code, phone);
    qCInfo(lcServer).noquote() << "SMS verification code for" << phone << "is" << code;
    try {
        m_db.execute(QStringLiteral("INSERT INTO sms_codes (phone, digest, dateline)"
                                    " VALUES (?, ?, ?)"),
                     {phone, digest, QDateTime::currentSecsSinceEpoch()});
    } catch (const DatabaseError &) {
        return ApiReply::fail(QStringLiteral("短信发送失败，请稍后再试"));
    }
    return ApiReply::ok(digest, QStringLiteral("验证码已发送"));
}
