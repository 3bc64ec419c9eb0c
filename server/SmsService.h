#pragma once

#include <QJsonObject>
#include <QUrlQuery>

class Database;

// The SMS verification endpoint. Nothing is really sent: the code goes to the server's log,
// and the answer carries only its digest, which the client checks input against.
class SmsService {
public:
    SmsService(Database &db, QString smsKey);

    QJsonObject send(const QUrlQuery &query);

    // md5(ip + phone + time + md5(key))
    static QString signatureFor(const QString &key, const QString &ip, const QString &phone,
                                const QString &time);
    // md5(code + phone + md5(key))
    static QString codeDigest(const QString &key, const QString &code, const QString &phone);

private:
    Database &m_db;
    QString m_key;
};
