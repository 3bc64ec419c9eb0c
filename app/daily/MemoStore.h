#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The memos of one account, kept on the device only: the JSON text of the list of memos,
// oldest first, under "MemoData" + mobile. A text that is not such a list counts as no memos;
// before a new list replaces it, it is kept under the same key + ".damaged".
class MemoStore {
public:
    static QString key(const QString &mobile);
    static QString damagedKey(const QString &mobile);

    // {title, content, dateline}.
    static QJsonObject memo(const QString &title, const QString &content, qint64 dateline);

    // The stored list; empty when absent or unreadable.
    static QJsonArray read(const QString &mobile);
    // Appends the memo at the end and writes the list back.
    static void append(const QString &mobile, const QJsonObject &memo);

    // The list a stored text holds, or false when it holds none.
    static bool parse(const QString &text, QJsonArray *list);
};
