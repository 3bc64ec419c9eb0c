#pragma once

#include <QList>
#include <QString>

// A group chat as the chat server routes it: who may send into it and who receives.
struct ChatGroup {
    struct Member {
        QString account; // account name that receives the group's messages
        QString name;    // the name a client lists the member under in the group
    };

    qint64 id = 0;
    QString title;
    QString type; // "class" or "free"
    QList<Member> members;

    bool isClass() const { return type == QLatin1String("class"); }
    bool hasAccount(const QString &account) const;
    // Accounts a client addressed: class groups list members by personal name, free groups
    // by account name. Entries that match no member are dropped.
    QStringList accountsFor(const QStringList &receivers) const;
};
