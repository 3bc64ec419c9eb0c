#include "server/ChatGuidIndex.h"
#include "server/OfflineStore.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

// Copies handed to a connected receiver are held in memory and cost no row until it
// acknowledges them; whatever way the receiver fails to, the copy must end up in its kept
// list, and an acknowledged message must leave nothing behind.
class tst_OfflineStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void heldCopyEndsKeptOrGone_data();
    void heldCopyEndsKeptOrGone();
    void heldListKeepsEveryReceiverName();
    void rowsAndHeldCopiesOfOneMessage();
    void heldCopyOutlivesTheRowsAcknowledged_data();
    void heldCopyOutlivesTheRowsAcknowledged();
    void copiesToWriteOutliveAFailedCommit();
    void largeBatchKeepsOrderAndDuplicates();
    void guidRememberedOrNot_data();
    void guidRememberedOrNot();
    void guidIndexKeepsTheFirstAndForgetsTheOld();

private:
    QSqlDatabase open();
    int rows(const char *table);
    qint64 handOver(OfflineStore &store, const QStringList &live, const QStringList &offline,
                    const QString &guid = {});

    std::unique_ptr<QTemporaryDir> m_dir;
    int m_opened = 0;
};

namespace {
const QString kReceiver = QStringLiteral("receiver");
const QString kOther = QStringLiteral("other");
} // namespace

void tst_OfflineStore::init() {
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_OfflineStore::cleanup() {
    for (const QString &name : QSqlDatabase::connectionNames()) {
        QSqlDatabase::database(name).close();
        QSqlDatabase::removeDatabase(name);
    }
    m_dir.reset();
}

QSqlDatabase tst_OfflineStore::open() {
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                        QStringLiteral("store-%1").arg(++m_opened));
    db.setDatabaseName(m_dir->filePath(QStringLiteral("chat.sqlite")));
    db.open();
    return db;
}

int tst_OfflineStore::rows(const char *table) {
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("store-%1").arg(m_opened)));
    q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
    return q.next() ? q.value(0).toInt() : -1;
}

qint64 tst_OfflineStore::handOver(OfflineStore &store, const QStringList &live,
                                  const QStringList &offline, const QString &guid) {
    ChatMessage m;
    m.content = QStringLiteral("明天九点集合");
    m.senderCode = QStringLiteral("sender");
    m.senderName = QStringLiteral("发送人");
    OfflineStore::Incoming in{m, offline, guid, false, live};
    QList<OfflineStore::Incoming> batch{in};
    if (!store.store(batch))
        return 0;
    return batch.first().message.id;
}

void tst_OfflineStore::heldCopyEndsKeptOrGone_data() {
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("kept");
    QTest::newRow("acknowledged") << "ack" << 0;
    QTest::newRow("receiver went offline") << "offline" << 1;
    QTest::newRow("not acknowledged in time") << "overdue" << 1;
    QTest::newRow("acknowledged in time") << "early" << 1;
    QTest::newRow("server stopped without a word") << "crash" << 1;
}

void tst_OfflineStore::heldCopyEndsKeptOrGone() {
    QFETCH(QString, end);
    QFETCH(int, kept);
    auto store = std::make_unique<OfflineStore>(open());
    QVERIFY(store->isReady());
    const qint64 id = handOver(*store, {kReceiver}, {});
    QVERIFY(id > 0);
    // Held: nothing written per copy, yet counted.
    QCOMPARE(rows("chat_pending"), 0);
    QCOMPARE(store->count(kReceiver), 1);

    QList<OfflineStore::Incoming> none;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (end == "ack") {
        QVERIFY(store->store(none, {{kReceiver, {id}}}));
    } else if (end == "offline") {
        store->writeHeld(kReceiver);
        QVERIFY(store->hasWork());
        QVERIFY(store->store(none));
    } else if (end == "overdue") {
        QVERIFY(!store->writeOverdue(now));
        QVERIFY(store->writeOverdue(now + OfflineStore::kHoldMs + 1000));
        QVERIFY(store->store(none));
    } else if (end == "early") {
        // Not yet overdue: still held, and kept when the server stops.
        QVERIFY(!store->writeOverdue(now + OfflineStore::kHoldMs / 2));
        QVERIFY(store->writeOverdue(std::numeric_limits<qint64>::max()));
        QVERIFY(store->store(none));
    } else if (end == "crash") {
        // The message's row lists the receiver; a store opened again on the file keeps it.
        store.reset();
        store = std::make_unique<OfflineStore>(open());
        QVERIFY(store->isReady());
    }
    QCOMPARE(store->count(kReceiver), kept);
    const QList<ChatMessage> pending = store->pending(kReceiver);
    QCOMPARE(pending.size(), kept);
    if (kept) {
        QCOMPARE(pending.first().id, id);
        QCOMPARE(pending.first().content, QStringLiteral("明天九点集合"));
    }
    QCOMPARE(rows("chat_messages"), kept);

    // Whatever was kept goes once the receiver acknowledges it from its list.
    QVERIFY(store->store(none, {{kReceiver, {id}}}));
    QCOMPARE(store->count(kReceiver), 0);
    QCOMPARE(rows("chat_pending"), 0);
    QCOMPARE(rows("chat_messages"), 0);
}

void tst_OfflineStore::heldListKeepsEveryReceiverName() {
    // The message's row lists its receivers; after a crash each must get its copy back.
    const QStringList names{QStringLiteral("quote\"d"), QStringLiteral("back\\slash"),
                            QStringLiteral("tab\tnew\nline\x01"), QStringLiteral("班级 😀")};
    auto store = std::make_unique<OfflineStore>(open());
    const qint64 id = handOver(*store, names, {});
    QVERIFY(id > 0);
    store.reset();
    store = std::make_unique<OfflineStore>(open());
    QVERIFY(store->isReady());
    for (const QString &name : names) {
        QCOMPARE(store->count(name), 1);
        QCOMPARE(store->pending(name).value(0).id, id);
    }
}

void tst_OfflineStore::rowsAndHeldCopiesOfOneMessage() {
    auto store = std::make_unique<OfflineStore>(open());
    const qint64 id = handOver(*store, {kReceiver}, {kOther}, QStringLiteral("g-1"));
    QVERIFY(id > 0);
    QCOMPARE(rows("chat_pending"), 1);
    QList<OfflineStore::Incoming> none;
    // The live receiver's acknowledgement leaves the offline one's copy...
    QVERIFY(store->store(none, {{kReceiver, {id}}}));
    QCOMPARE(store->count(kReceiver), 0);
    QCOMPARE(store->pending(kOther).size(), 1);
    // ...which outlives a stop, and does not bring the acknowledged copy back.
    store.reset();
    store = std::make_unique<OfflineStore>(open());
    QCOMPARE(store->count(kReceiver), 0);
    QCOMPARE(store->pending(kOther).size(), 1);
    // A resend of the same guid is the same message, not a second one.
    QCOMPARE(handOver(*store, {kReceiver}, {}, QStringLiteral("g-1")), id);
    QVERIFY(store->store(none, {{kOther, {id}}}));
    QCOMPARE(rows("chat_messages"), 0);
}

void tst_OfflineStore::heldCopyOutlivesTheRowsAcknowledged_data() {
    QTest::addColumn<bool>("liveGoesOffline");
    QTest::newRow("then the live receiver acknowledges") << false;
    QTest::newRow("then the live receiver goes offline") << true;
}

void tst_OfflineStore::heldCopyOutlivesTheRowsAcknowledged() {
    // The offline receiver acknowledges first, while the live one still holds its copy: the
    // message stays for the held copy, and goes once that copy is acknowledged too.
    QFETCH(bool, liveGoesOffline);
    OfflineStore store(open());
    const qint64 id = handOver(store, {kReceiver}, {kOther});
    QVERIFY(id > 0);
    QList<OfflineStore::Incoming> none;
    QVERIFY(store.store(none, {{kOther, {id}}}));
    QCOMPARE(rows("chat_messages"), 1);
    if (liveGoesOffline) {
        store.writeHeld(kReceiver);
        QVERIFY(store.store(none));
        QCOMPARE(store.pending(kReceiver).value(0).id, id);
    }
    QVERIFY(store.store(none, {{kReceiver, {id}}}));
    QCOMPARE(store.count(kReceiver), 0);
    QCOMPARE(rows("chat_pending"), 0);
    QCOMPARE(rows("chat_messages"), 0);
}

void tst_OfflineStore::copiesToWriteOutliveAFailedCommit() {
    auto store = std::make_unique<OfflineStore>(open());
    const qint64 id = handOver(*store, {kReceiver}, {});
    QVERIFY(id > 0);
    store->writeHeld(kReceiver);

    // A batch being written elsewhere still counts its copies, and gives them back when it
    // fails.
    OfflineStore::Batch batch = store->begin({}, {});
    QVERIFY(!store->hasWork());
    QCOMPARE(store->count(kReceiver), 1);
    store->end(batch);
    QVERIFY(store->hasWork());

    QSqlQuery q(QSqlDatabase::database(QStringLiteral("store-%1").arg(m_opened)));
    QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER no_room BEFORE INSERT ON chat_pending"
                                  " BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
    QList<OfflineStore::Incoming> none;
    QVERIFY(!store->store(none));
    QCOMPARE(store->count(kReceiver), 1);
    QCOMPARE(rows("chat_pending"), 0);

    QVERIFY(q.exec(QStringLiteral("DROP TRIGGER no_room")));
    QVERIFY(store->store(none));
    QVERIFY(!store->hasWork());
    QCOMPARE(rows("chat_pending"), 1);
    QCOMPARE(store->pending(kReceiver).size(), 1);
    QCOMPARE(store->count(kReceiver), 1);
}

void tst_OfflineStore::largeBatchKeepsOrderAndDuplicates() {
    // More messages than one statement takes, written as one batch: messages with guids new,
    // known from an earlier batch or repeated within this one, without a guid, and without a
    // receiver (only the guid is kept).
    OfflineStore store(open());
    QVERIFY(store.isReady());
    const qint64 earlier = handOver(store, {}, {kReceiver}, QStringLiteral("g-known"));
    QVERIFY(earlier > 0);

    ChatMessage m;
    m.senderCode = QStringLiteral("sender");
    m.senderName = QStringLiteral("发送人");
    QList<OfflineStore::Incoming> batch;
    constexpr int kCount = 150;
    QSet<QString> guids{QStringLiteral("g-known")};
    for (int i = 0; i < kCount; ++i) {
        m.content = QString::number(i);
        QString guid = QStringLiteral("g-%1").arg(i);
        QStringList offline{kReceiver};
        QStringList live;
        if (i == 10 || i == 100)
            guid = QStringLiteral("g-known");
        else if (i == 70 || i == 140)
            guid = QStringLiteral("g-5"); // repeats message 5
        else if (i % 7 == 0)
            guid.clear();
        if (i % 3 == 0)
            live = {kOther}, offline.clear();
        if (i == 120)
            offline.clear(), live.clear();
        if (!guid.isEmpty())
            guids.insert(guid);
        batch.append({m, offline, guid, false, live});
    }
    QVERIFY(store.store(batch));

    QSet<int> duplicates{10, 100, 70, 140};
    qint64 previous = earlier;
    int offlineCopies = 0;
    for (int i = 0; i < kCount; ++i) {
        const OfflineStore::Incoming &in = batch[i];
        QCOMPARE(in.duplicate, duplicates.contains(i));
        if (i == 10 || i == 100) {
            QCOMPARE(in.message.id, earlier);
        } else if (i == 70 || i == 140) {
            QCOMPARE(in.message.id, batch[5].message.id);
        } else if (i == 120) {
            QCOMPARE(in.message.id, 0);
        } else {
            // New ids grow in the batch's order.
            QVERIFY2(in.message.id > previous, qPrintable(QString::number(i)));
            previous = in.message.id;
            offlineCopies += int(in.receivers.size());
        }
    }
    // The repeated message 120 has no row; duplicates were taken back.
    QCOMPARE(rows("chat_messages"), 1 + kCount - int(duplicates.size()) - 1);
    const QList<ChatMessage> kept = store.pending(kReceiver);
    QCOMPARE(kept.size(), 1 + offlineCopies);
    QCOMPARE(kept.first().id, earlier);
    for (qsizetype i = 2; i < kept.size(); ++i)
        QVERIFY(kept[i].content.toInt() > kept[i - 1].content.toInt());

    // Acknowledged in one go, beyond one statement's ids: every row goes.
    QList<qint64> ids;
    for (const ChatMessage &k : kept)
        ids.append(k.id);
    QList<qint64> held;
    for (const OfflineStore::Incoming &in : std::as_const(batch))
        if (!in.duplicate && !in.live.isEmpty())
            held.append(in.message.id);
    QList<OfflineStore::Incoming> none;
    QVERIFY(store.store(none, {{kReceiver, ids}, {kOther, held}}));
    QVERIFY(store.store(none));
    QCOMPARE(rows("chat_pending"), 0);
    QCOMPARE(rows("chat_messages"), 0);
    QCOMPARE(rows("chat_sent_log"), int(guids.size()));
}

void tst_OfflineStore::guidRememberedOrNot_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("known");
    QTest::newRow("logged, the store opened again") << "restart" << true;
    QTest::newRow("left in the table of an earlier server") << "legacy" << true;
    QTest::newRow("older than the days remembered") << "old" << false;
    QTest::newRow("its batch failed") << "failed" << false;
}

void tst_OfflineStore::guidRememberedOrNot() {
    // A resend is known by its guid from memory; memory must hold what the file holds, no
    // more and no less.
    QFETCH(QString, how);
    QFETCH(bool, known);
    const QString guid = QStringLiteral("5B1F0C4E-96A2-4A8D-9E3B-2C7D1A0F8E61");
    const qint64 day = 24 * 3600, now = QDateTime::currentSecsSinceEpoch();
    qint64 first = 0;
    {
        OfflineStore store(open());
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("store-%1").arg(m_opened)));
        if (how == "restart") {
            first = handOver(store, {}, {kReceiver}, guid);
        } else if (how == "legacy" || how == "old") {
            first = handOver(store, {}, {kReceiver});
            q.prepare(how == "legacy" ? QStringLiteral("INSERT INTO chat_sent VALUES (?, ?, ?, ?)")
                                      : QStringLiteral("INSERT INTO chat_sent_log (sender, guid,"
                                                       " msg_id, dateline) VALUES (?, ?, ?, ?)"));
            q.addBindValue(QStringLiteral("sender"));
            q.addBindValue(guid);
            q.addBindValue(first);
            q.addBindValue(how == "legacy" ? now : now - (OfflineStore::kSenderGuidDays + 1) * day);
            QVERIFY(q.exec());
        } else if (how == "failed") {
            QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER no_room BEFORE INSERT ON chat_pending"
                                          " BEGIN SELECT RAISE(ABORT, 'disk full'); END")));
            QCOMPARE(handOver(store, {}, {kReceiver}, guid), 0);
            QVERIFY(q.exec(QStringLiteral("DROP TRIGGER no_room")));
            // Unknown to this store too, not only to the next.
            QVERIFY(handOver(store, {}, {kReceiver}, guid) > 0);
            QCOMPARE(store.pending(kReceiver).size(), 1);
            QVERIFY(q.exec(QStringLiteral("DELETE FROM chat_sent_log")));
            QVERIFY(q.exec(QStringLiteral("DELETE FROM chat_pending")));
            QVERIFY(q.exec(QStringLiteral("DELETE FROM chat_messages")));
        }
        QVERIFY(first > 0 || how == "failed");
    }
    OfflineStore store(open());
    QVERIFY(store.isReady());
    const qint64 id = handOver(store, {}, {kReceiver}, guid);
    QVERIFY(id > 0);
    QCOMPARE(id == first, known);
    QCOMPARE(store.pending(kReceiver).size(), known || how == "failed" ? 1 : 2);
    // Known once more, by the same store.
    QCOMPARE(handOver(store, {}, {kReceiver}, guid), id);
}

void tst_OfflineStore::guidIndexKeepsTheFirstAndForgetsTheOld() {
    ChatGuidIndex index;
    const auto key = [&](const char *sender, const char *guid) {
        return index.keyOf(QString::fromUtf8(sender), QString::fromUtf8(guid));
    };
    // The same text split otherwise between sender and guid is another key.
    QVERIFY(!(key("ab", "c") == key("a", "bc")));
    index.add({{key("a", "g1"), 11, 100}, {key("b", "g1"), 12, 200}, {key("a", "g1"), 13, 300}});
    QCOMPARE(index.size(), 2);
    QCOMPARE(index.find(key("a", "g1")), std::optional<qint64>(11));
    QCOMPARE(index.find(key("b", "g1")), std::optional<qint64>(12));
    QVERIFY(!index.find(key("a", "g2")));
    index.forgetBefore(200);
    QVERIFY(!index.find(key("a", "g1")));
    QCOMPARE(index.find(key("b", "g1")), std::optional<qint64>(12));
    index.forgetBefore(201);
    QCOMPARE(index.size(), 0);
}

QTEST_GUILESS_MAIN(tst_OfflineStore)
#include "tst_offlinestore.moc"
