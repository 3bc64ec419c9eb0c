#pragma once

#include "ChatMessage.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// Messages for receivers that were not connected, kept in SQLite until their next log-in.
class OfflineStore {
public:
    // Creates the table on the given connection when it is missing.
    explicit OfflineStore(QSqlDatabase db);

    bool isReady() const { return m_ready; }
    bool keep(const QString &account, const ChatMessage &message);
    // The account's kept messages, oldest first; they are removed from the store.
    QList<ChatMessage> take(const QString &account);
    int count(const QString &account) const;

private:
    QSqlDatabase m_db;
    bool m_ready = false;
};
