/*
 * Checks when an answer may still reach its handler. An ApiGuard ties a request to an owner object
 * and, when it comes from an ApiGeneration, to the current round of loads as well. The first two
 * tests ask live() directly, while the other two send requests to a loopback HTTP server and count
 * the handler's runs. They wait for HttpRequest::handled on the request whose answer is to be
 * dropped, so a count of 0 is read after that answer came in and not before.
 */
#include "ClientConfig.h"
#include "LoopbackHttpServer.h"
#include "net/HttpRequest.h"
#include "net/api/DailyApi.h"
#include "shell/AppContext.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// The application pointed at the loopback server through its INI file.
struct Client {
    explicit Client(const LoopbackHttpServer &server)
        : context(AppContext::Options{
              dir.path(), ClientConfig::write(dir.path() + QStringLiteral("/kidlark.ini"),
                                              {{QStringLiteral("domain"), server.baseUrl()}})}) {}
    // Has to stay above context: members are built in this order, and context's initializer
    // already uses the directory's path to write the INI file.
    QTemporaryDir dir;
    AppContext context;
};

// Sends the feed's action for guard; answered counts the handler's runs.
HttpRequest *send(const ApiGuard &guard, int &answered) {
    return DailyApi::getPushList(1, 1).quiet().send(
        guard, [&answered](const ApiAnswer<ApiList<PushItem>> &) { ++answered; });
}

// Call this before the event loop runs again after sending, because a signal emitted earlier is
// lost to the new spy. Gives false after 10 seconds without the signal.
bool handled(HttpRequest *request) {
    QSignalSpy spy(request, &HttpRequest::handled);
    return spy.wait(10000);
}

} // namespace

class TestApiGuard : public QObject {
    Q_OBJECT

private slots:
    void liveWhileOwnerAndGenerationHold() {
        auto owner = std::make_unique<QObject>();
        const ApiGuard plain(owner.get());
        ApiGeneration generation;
        const ApiGuard first = generation.next(owner.get());
        QVERIFY(plain.live());
        QVERIFY(first.live());
        QVERIFY(generation.current(owner.get()).live());

        // next() starts a new round, which makes first stale although its owner is still alive.
        const ApiGuard second = generation.next(owner.get());
        QVERIFY(!first.live());
        QVERIFY(second.live());
        generation.invalidate();
        QVERIFY(!second.live());

        const ApiGuard third = generation.current(owner.get());
        owner.reset();
        // Deleting the owner is enough for a guard without a generation (plain) as well as for one
        // with it (third).
        QVERIFY(!plain.live());
        QVERIFY(!third.live());
        // Having no owner must be stated through unowned(); a null pointer counts as an owner that
        // is gone.
        QVERIFY(ApiGuard::unowned().live());
        QVERIFY(!ApiGuard(nullptr).live());
    }

    void counterGoneMeansStale() {
        QObject owner;
        auto generation = std::make_unique<ApiGeneration>();
        const ApiGuard guard = generation->next(&owner);
        // The owner lives on, so the guard goes stale through the counter alone and has to cope
        // with outliving it.
        generation.reset();
        QVERIFY(!guard.live());
    }

    void answerForAGoneOwnerIsDropped_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("answer") << 200;
        QTest::newRow("transport failure") << 500;
    }
    void answerForAGoneOwnerIsDropped() {
        QFETCH(int, status);
        LoopbackHttpServer server;
        // Both rows send the same body, and only the HTTP status turns the second one into a
        // failure.
        server.answer(status, R"({"status":1,"data":[]})");
        Client client(server);

        int kept = 0, dropped = 0;
        QObject stays;
        auto *leaves = new QObject;
        // A bare pointer converts to a guard on that owner without a generation. This request is
        // the control: it shows that the handler does run for this status.
        send(&stays, kept);
        HttpRequest *late = send(leaves, dropped);
        // The event loop has not run since sending, so the owner is gone before its answer can be
        // processed.
        delete leaves;
        QVERIFY(handled(late));
        // The two answers may come in either order, so this one is waited for separately.
        QTRY_COMPARE(kept, 1);
        QCOMPARE(dropped, 0);
    }

    void answerForAnEarlierGenerationIsDropped() {
        LoopbackHttpServer server;
        // A refusal is an answer too: newest still reaches 1 below.
        server.answer(200, R"({"status":0,"msg":"no"})");
        Client client(server);

        QObject screen;
        ApiGeneration loads;
        int earlier = 0, newest = 0, afterClose = 0;
        HttpRequest *first = send(loads.next(&screen), earlier);
        send(loads.next(&screen), newest);
        QVERIFY(handled(first));
        QTRY_COMPARE(newest, 1);
        QCOMPARE(earlier, 0);

        // Closing the screen stales what is still on its way.
        HttpRequest *c = send(loads.current(&screen), afterClose);
        loads.invalidate();
        QVERIFY(handled(c));
        QCOMPARE(afterClose, 0);
    }
};

QTEST_GUILESS_MAIN(TestApiGuard)
#include "tst_apiguard.moc"
