#pragma once

#include <QString>

// The digests both ends of the platform's wire formats compute, so client and local server
// cannot drift apart.
namespace protocol {

// Lower-case hexadecimal MD5 of the text's UTF-8 bytes.
QString md5Hex(const QString &text);

// s_sign of API requests and picture uploads: md5(key|time|key).
QString requestSignature(const QString &key, const QString &time);

// sign of SMS requests: md5(ip + phone + time + md5(key)).
QString smsSignature(const QString &key, const QString &ip, const QString &phone,
                     const QString &time);

// What the SMS service answers for a code it sent, and what the reset screen checks the typed
// code against: md5(code + phone + md5(key)).
QString smsCodeDigest(const QString &key, const QString &code, const QString &phone);

} // namespace protocol
