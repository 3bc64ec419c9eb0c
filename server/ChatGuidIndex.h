#pragma once

#include <QHash>
#include <QMutex>
#include <QStringView>

#include <array>
#include <deque>
#include <optional>

// The senders' guids the chat store remembers, in memory, when one server is the database's
// only writer: their rows are then only appended (chat_sent_log), where an index on the
// random guids made every commit rewrite a page per message. A guid is known by a 128-bit
// digest of its sender and itself, from two hashes with seeds drawn at start.
//
// Shared by the store's writers; every call takes the lock.
class ChatGuidIndex {
public:
    struct Key {
        quint64 a = 0, b = 0;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0) { return qHash(key.a ^ key.b, seed); }
    };
    // A remembered guid, for add().
    struct Entry {
        Key key;
        qint64 msgId = 0;
        qint64 dateline = 0; // seconds since 1970
    };

    ChatGuidIndex();

    Key keyOf(QStringView sender, QStringView guid) const;
    // The MsgId stored with the guid (0 for a message that had no receiver).
    std::optional<qint64> find(const Key &key) const;
    // Entries in the order of their datelines; a key known already keeps its first MsgId.
    void add(const QList<Entry> &entries);
    // Forgets the guids remembered before the dateline.
    void forgetBefore(qint64 dateline);
    qsizetype size() const;

private:
    // Growing a hash moves all it holds at once: in parts, a growth stalls the store for a
    // part only, also with the millions of guids of 30 days.
    static constexpr int kParts = 64;
    QHash<Key, qint64> &partOf(const Key &key) { return m_ids[key.a % kParts]; }
    const QHash<Key, qint64> &partOf(const Key &key) const { return m_ids[key.a % kParts]; }

    size_t m_seedA, m_seedB;
    mutable QMutex m_mutex;
    std::array<QHash<Key, qint64>, kParts> m_ids;
    std::deque<std::pair<qint64, Key>> m_order; // by dateline, for forgetting
};
