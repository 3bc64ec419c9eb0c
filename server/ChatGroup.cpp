/*
 * Tells whether an account belongs to a group and turns addressed receivers into accounts.
 */
#include "ChatGroup.h"

bool ChatGroup::hasAccount(const QString &account) const {
    for (const Member &m : members) {
        if (m.account == account)
            return true;
    }
    return false;
}

QStringList ChatGroup::accountsFor(const QStringList &receivers) const {
    QStringList out;
    const bool byName = isClass();
    for (const QString &r : receivers) {
        for (const Member &m : members) {
            // Members sharing a name all receive; an account addressed twice is listed once.
            if ((byName ? m.name : m.account) == r && !out.contains(m.account))
                out.append(m.account);
        }
    }
    return out;
}
