#pragma once

// What chat tests against the server binary count: unique texts sent, what each receiver filed,
// and log-ins seen in the server's output.
#include "ServerProcess.h"
#include "WireChatClient.h"

#include <QSet>
#include <QStringList>
#include <QTest>

namespace ChatCounts {

constexpr int kWaitMs = 60000;

inline QString text(const QString &tag, int i) {
    return QStringLiteral("%1 第%2条 明天上午九点在操场集合").arg(tag).arg(i);
}

inline QStringList texts(const QString &tag, int count) {
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << text(tag, i);
    return out;
}

// Lost: sent but never filed by the receiver.
inline int lost(const WireChatClient &receiver, const QStringList &sent) {
    const QStringList got = receiver.contents();
    const QSet<QString> have(got.begin(), got.end());
    int n = 0;
    for (const QString &t : sent)
        n += have.contains(t) ? 0 : 1;
    return n;
}

// Waits until the receiver has filed as many messages as were sent; then none is lost, none
// was stored twice, and they came in the order sent.
inline void expectAllOnce(const WireChatClient &receiver, const QStringList &sent) {
    QVERIFY(QTest::qWaitFor([&] { return receiver.filed() >= sent.size(); }, kWaitMs));
    QCOMPARE(lost(receiver, sent), 0);
    QCOMPARE(receiver.storedTwice(), 0);
    QCOMPARE(receiver.contents(), sent);
}

inline bool loggedIn(ServerProcess &server, const QString &account, qsizetype before) {
    const QString line = QStringLiteral("chat log-in \"%1\"").arg(account);
    return QTest::qWaitFor([&] { return server.output().count(line) > before; }, kWaitMs);
}

inline qsizetype logIns(ServerProcess &server, const QString &account) {
    return server.output().count(QStringLiteral("chat log-in \"%1\"").arg(account));
}

inline void connectAndWait(ServerProcess &server, WireChatClient &client, const QString &account) {
    client.setToken(server.tokenOf(account));
    const qsizetype before = logIns(server, account);
    client.connectTo(server.chatPort());
    QVERIFY2(loggedIn(server, account, before), qPrintable(account));
}

} // namespace ChatCounts
