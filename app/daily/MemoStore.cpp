/*
 * Keeps a user's memos as one JSON array in a single stored string. read() and append() share
 * parse() but treat unreadable text differently: read() returns an empty list and changes nothing,
 * while append() first copies the text to a second key and then starts a new list. Each append
 * rewrites the whole array with the new memo last.
 */
#include "MemoStore.h"

#include "shell/Debug.h"
#include "shell/ShareObjectManager.h"

#include <QJsonDocument>

QString MemoStore::key(const QString &mobile) {
    return QStringLiteral("MemoData") + mobile;
}

QString MemoStore::damagedKey(const QString &mobile) {
    return key(mobile) + QStringLiteral(".damaged");
}

QJsonObject MemoStore::memo(const QString &title, const QString &content, qint64 dateline) {
    return {{QStringLiteral("title"), title},
            {QStringLiteral("content"), content},
            {QStringLiteral("dateline"), dateline}};
}

bool MemoStore::parse(const QString &text, QJsonArray *list) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Valid JSON that is not an array fails too. On failure *list is left untouched, so a caller's
    // empty list stays empty.
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return false;
    *list = doc.array();
    return true;
}

QJsonArray MemoStore::read(const QString &mobile) {
    const QVariant stored = ShareObjectManager::read(key(mobile));
    QJsonArray list;
    if (stored.isValid())
        parse(stored.toString(), &list);
    return list;
}

void MemoStore::append(const QString &mobile, const QJsonObject &memo) {
    const QVariant stored = ShareObjectManager::read(key(mobile));
    QJsonArray list;
    // Nothing stored yet is not damage: the first memo simply starts an empty list.
    if (stored.isValid() && !parse(stored.toString(), &list)) {
        // The new list would overwrite memos that may still be read out of this text.
        ShareObjectManager::update(damagedKey(mobile), stored.toString());
        Debug::out(QStringLiteral("stored memos unreadable, kept under"), damagedKey(mobile));
        list = QJsonArray();
    }
    list.append(memo);
    ShareObjectManager::update(
        key(mobile), QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
}
