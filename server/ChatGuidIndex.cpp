#include "ChatGuidIndex.h"

#include <QRandomGenerator>

ChatGuidIndex::ChatGuidIndex()
    : m_seedA(size_t(QRandomGenerator::system()->generate64())),
      m_seedB(size_t(QRandomGenerator::system()->generate64())) {}

ChatGuidIndex::Key ChatGuidIndex::keyOf(QStringView sender, QStringView guid) const {
    // The sender's hash seeds the guid's, so that no split of one text into the two collides.
    return {quint64(qHash(guid, qHash(sender, m_seedA))),
            quint64(qHash(guid, qHash(sender, m_seedB)))};
}

std::optional<qint64> ChatGuidIndex::find(const Key &key) const {
    QMutexLocker lock(&m_mutex);
    const QHash<Key, qint64> &part = partOf(key);
    const auto it = part.constFind(key);
    if (it == part.cend())
        return std::nullopt;
    return *it;
}

void ChatGuidIndex::add(const QList<Entry> &entries) {
    QMutexLocker lock(&m_mutex);
    for (const Entry &e : entries) {
        // One look-up: a new key's slot is made, and it grows the table.
        QHash<Key, qint64> &part = partOf(e.key);
        const qsizetype before = part.size();
        qint64 &id = part[e.key];
        if (part.size() == before)
            continue;
        id = e.msgId;
        m_order.emplace_back(e.dateline, e.key);
    }
}

void ChatGuidIndex::forgetBefore(qint64 dateline) {
    QMutexLocker lock(&m_mutex);
    while (!m_order.empty() && m_order.front().first < dateline) {
        partOf(m_order.front().second).remove(m_order.front().second);
        m_order.pop_front();
    }
}

qsizetype ChatGuidIndex::size() const {
    QMutexLocker lock(&m_mutex);
    qsizetype n = 0;
    for (const QHash<Key, qint64> &part : m_ids)
        n += part.size();
    return n;
}
