/*
 * Keeps unanswered message commands as one JSON text in the local store, with no copy in memory.
 * Queries parse the whole list anew; add and remove load it, change it and write it back. The key
 * is built from the current user on each call, so a call works on the outbox of whoever is logged
 * in at that moment.
 */
#include "ChatOutbox.h"

#include "shell/GUID.h"
#include "shell/Session.h"
#include "shell/ShareObjectManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

// JSON has one kind of number; the chat server expects whole numbers as AMF3 integers.
QVariant restoreNumbers(const QJsonValue &value) {
    if (value.isDouble()) {
        const double d = value.toDouble();
        // AMF3 integers are 29-bit signed, so 268435455 becomes an int, while 268435456 and 1.5
        // stay doubles.
        if (d == std::floor(d) && std::fabs(d) < 268435456.0)
            return int(d);
        return d;
    }
    return value.toVariant();
}

QList<ChatOutbox::Entry> load() {
    QList<ChatOutbox::Entry> out;
    const QByteArray text = ShareObjectManager::read(ChatOutbox::key()).toString().toUtf8();
    // Text that is empty or does not parse yields an empty array, and so an empty outbox.
    for (const QJsonValue &row : QJsonDocument::fromJson(text).array()) {
        const QJsonObject o = row.toObject();
        ChatOutbox::Entry entry;
        entry.id = o.value(QStringLiteral("id")).toString();
        for (const QJsonValue &p : o.value(QStringLiteral("params")).toArray())
            entry.params.append(restoreNumbers(p));
        for (const QJsonValue &g : o.value(QStringLiteral("guids")).toArray())
            entry.guids.append(g.toString());
        if (!entry.id.isEmpty() && !entry.params.isEmpty())
            out.append(entry);
    }
    return out;
}

void save(const QList<ChatOutbox::Entry> &entries) {
    if (entries.isEmpty()) {
        ShareObjectManager::update(ChatOutbox::key(), QVariant());
        return;
    }
    QJsonArray rows;
    for (const ChatOutbox::Entry &e : entries) {
        rows.append(QJsonObject{{QStringLiteral("id"), e.id},
                                {QStringLiteral("params"), QJsonArray::fromVariantList(e.params)},
                                {QStringLiteral("guids"), QJsonArray::fromStringList(e.guids)}});
    }
    ShareObjectManager::update(
        ChatOutbox::key(), QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
}

} // namespace

QString ChatOutbox::key() {
    return KeyPrefix + Session::current().user().mobile;
}

QList<ChatOutbox::Entry> ChatOutbox::entries() {
    return load();
}

QString ChatOutbox::add(const QVariantList &params, const QStringList &guids) {
    QList<Entry> all = load();
    Entry entry{guids.isEmpty() ? GUID::create() : guids.first(), params, guids};
    // A command of 7 elements gets the id as its eighth; other lengths are stored as they came.
    if (entry.params.size() == MessageFields)
        entry.params.append(entry.id);
    all.append(entry);
    save(all);
    return entry.id;
}

ChatOutbox::Entry ChatOutbox::remove(const QString &id) {
    QList<Entry> all = load();
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i].id == id) {
            Entry removed = all.takeAt(i);
            save(all);
            return removed;
        }
    }
    // The empty id tells ChatSocket::answered that this command was settled before, so it reports
    // nothing twice.
    return {};
}

bool ChatOutbox::contains(const QString &id) {
    const QList<Entry> all = load();
    return std::any_of(all.begin(), all.end(), [&](const Entry &e) { return e.id == id; });
}

bool ChatOutbox::isPending(const QString &guid) {
    if (guid.isEmpty())
        return false;
    // Looks through the guids each entry carries, not its id as contains does: an entry with two
    // guids makes both records pending.
    const QList<Entry> all = load();
    return std::any_of(all.begin(), all.end(),
                       [&](const Entry &e) { return e.guids.contains(guid); });
}
