#pragma once

#include "ChatLoad.h"

class Database;

// Accounts for load benchmarks, written into a platform database before the server starts:
// count parents named load0000, load0001, ... in class 1 of school 1, each with a live
// session, and free groups of groupSize consecutive accounts (their ids in *groups, in order).
class LoadAccounts {
public:
    static QList<ChatLoad::Account> create(Database &db, int count, int groupSize,
                                           QList<qint64> *groups);
    static QString name(int i);
};
