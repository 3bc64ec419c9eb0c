/*
 * Stores push tokens and the ordered list of cards for each in two SQL tables. The constructor
 * brings the schema up to date and records the result for isReady(). registerToken() rewrites a
 * token's entry in one transaction, and the other methods read it back. A failed lookup gives
 * false or an empty list, the same as no match.
 */
#include "DeviceRegistry.h"

#include "ChatLog.h"
#include "Schema.h"

#include <QDateTime>

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

DeviceRegistry::DeviceRegistry(QSqlDatabase db) : m_db(std::move(db)) {
    QString error;
    m_ready = Schema::migrate(m_db, &error);
    if (!m_ready)
        qCWarning(lcChatServer) << "device registry unavailable:" << error;
}

bool DeviceRegistry::registerToken(const QString &token, const QList<Card> &cards) {
    if (!m_db.transaction())
        return false;
    // A known token keeps its row and gets a new registration time.
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO device_tokens (token, registered) VALUES (?, ?)"
                             " ON CONFLICT(token) DO UPDATE SET registered = excluded.registered"));
    q.addBindValue(token);
    q.addBindValue(QDateTime::currentSecsSinceEpoch());
    bool ok = q.exec();
    if (ok) {
        // Old cards go first, so a card missing from the new list does not linger.
        q.prepare(QStringLiteral("DELETE FROM device_token_cards WHERE token = ?"));
        q.addBindValue(token);
        ok = q.exec();
    }
    // The index is stored as the position, which cards() sorts by. The first failure ends the
    // loop.
    for (int i = 0; ok && i < cards.size(); ++i) {
        // A null QString is bound as SQL NULL; COALESCE stores it as empty text.
        q.prepare(QStringLiteral("INSERT INTO device_token_cards (token, position, card, name)"
                                 " VALUES (?, ?, ?, COALESCE(?, ''))"));
        q.addBindValue(token);
        q.addBindValue(i);
        q.addBindValue(cards[i].number);
        q.addBindValue(cards[i].name);
        ok = q.exec();
    }
    if (!ok) {
        qCWarning(lcChatServer) << "could not register a device token:" << q.lastError().text();
        m_db.rollback();
        return false;
    }
    return m_db.commit();
}

bool DeviceRegistry::hasToken(const QString &token) const {
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("SELECT 1 FROM device_tokens WHERE token = ?"));
    q.addBindValue(token);
    return q.exec() && q.next();
}

QList<DeviceRegistry::Card> DeviceRegistry::cards(const QString &token) const {
    QList<Card> out;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "SELECT card, name FROM device_token_cards WHERE token = ? ORDER BY position"));
    q.addBindValue(token);
    if (q.exec()) {
        while (q.next())
            out.append({q.value(0).toString(), q.value(1).toString()});
    }
    return out;
}

// DISTINCT returns a token once even if it lists the card twice.
QStringList DeviceRegistry::tokensForCard(const QString &number) const {
    QStringList out;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral(
        "SELECT DISTINCT token FROM device_token_cards WHERE card = ? ORDER BY token"));
    q.addBindValue(number);
    if (q.exec()) {
        while (q.next())
            out.append(q.value(0).toString());
    }
    return out;
}
