#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// Push tokens registered through the AMF gateway, with the clock-in cards they are for.
class DeviceRegistry {
public:
    struct Card {
        QString number;
        QString name; // the child the card belongs to
    };

    // Creates the table on the given connection when it is missing.
    explicit DeviceRegistry(QSqlDatabase db);

    bool isReady() const { return m_ready; }
    // Replaces what the token was registered for; no cards (a teacher) keeps the token alone.
    bool registerToken(const QString &token, const QList<Card> &cards);
    bool hasToken(const QString &token) const;
    QList<Card> cards(const QString &token) const;
    // Tokens to notify when a card is used.
    QStringList tokensForCard(const QString &number) const;

private:
    QSqlDatabase m_db;
    bool m_ready = false;
};
