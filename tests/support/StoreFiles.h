#pragma once

#include "shell/ShareObjectManager.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// What the local store has put on disk, as another program would find it: the database file
// and its write-ahead log. For tests that check what is (not) kept in the clear.
inline QByteArray storeFileBytesOf(const QString &profileDir) {
    const QString base =
        profileDir + QLatin1Char('/') + ShareObjectManager::StoreName + QStringLiteral(".sqlite");
    QByteArray bytes;
    for (const QString &path : {base, base + QStringLiteral("-wal")}) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            bytes += f.readAll();
    }
    return bytes;
}

// The same for the live application object's profile.
inline QByteArray storeFileBytes() {
    return storeFileBytesOf(ShareObjectManager::profileDir());
}
