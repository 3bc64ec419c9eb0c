/*
 * Joins the parts in a fixed order and hashes them to lower-case hexadecimal MD5.
 */
#include "protocol/Digest.h"

#include <QCryptographicHash>

namespace protocol {

QString md5Hex(const QString &text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString requestSignature(const QString &key, const QString &time) {
    return md5Hex(key + QLatin1Char('|') + time + QLatin1Char('|') + key);
}

QString smsSignature(const QString &key, const QString &ip, const QString &phone,
                     const QString &time) {
    // The inner md5Hex() adds the key as 32 hexadecimal digits; no separators stand between parts,
    // so their order alone fixes the result.
    return md5Hex(ip + phone + time + md5Hex(key));
}

QString smsCodeDigest(const QString &key, const QString &code, const QString &phone) {
    return md5Hex(code + phone + md5Hex(key));
}

} // namespace protocol
