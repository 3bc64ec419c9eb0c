/*
 * Checks how service and message calls reach the Java side: a factory installed on CallJavaContext
 * hands out recording contexts, and the calls made through ANEHelperBackgroundService end up in
 * one shared list, together with the number of the context that carried them. The second test runs
 * ANEHelper without a factory and then with one that returns null. Both tests create an AppContext
 * before they install a factory or use a helper.
 */
#include "device/ANEHelper.h"
#include "device/ANEHelperBackgroundService.h"
#include "device/CallJavaContext.h"
#include "shell/AppContext.h"

#include <QtTest>

namespace {
struct Call {
    int context;
    QString function;
    QVariant argument;
};

class RecordingContext : public CallJavaContext {
public:
    RecordingContext(int id, QList<Call> *calls) : m_id(id), m_calls(calls) {}
    void call(const QString &function, const QVariant &argument) override {
        m_calls->append({m_id, function, argument});
    }

private:
    int m_id;
    // Borrowed, not owned: call() writes through it, so the list has to outlive the context.
    QList<Call> *m_calls;
};
} // namespace

class TestANEHelper : public QObject {
    Q_OBJECT

private slots:
    void callsGoThroughAFreshContextEach() {
        AppContext app;
        QList<Call> calls;
        QStringList made;
        CallJavaContext::installFactory([&](const QString &id, const QString &type) {
            made << id + QLatin1Char('|') + type;
            // The request is already in made when its size is read, so contexts are numbered 1, 2,
            // 3 in the order of their creation.
            return std::make_unique<RecordingContext>(made.size(), &calls);
        });
        ANEHelperBackgroundService service;
        service.stopService();
        service.startService();
        service.sendMsg(QStringLiteral(" parent1 "));
        QCOMPARE(made.size(), 3);
        // Nothing follows the bar because the type arrives as an empty text.
        QCOMPARE(made.first(), QStringLiteral("com.nimbrel.aneextension.ServiceExtension|"));
        QCOMPARE(calls.size(), 3);
        QCOMPARE(calls[0].function, QStringLiteral("service"));
        QCOMPARE(calls[0].argument, QVariant(false));
        QCOMPARE(calls[1].function, QStringLiteral("service"));
        QCOMPARE(calls[1].argument, QVariant(true));
        QCOMPARE(calls[2].function, QStringLiteral("send"));
        QCOMPARE(calls[2].argument, QVariant(QStringLiteral(" parent1 ")));
        // A context that was kept and reused would repeat its number, for instance 1, 1, 1.
        QCOMPARE((QList<int>{calls[0].context, calls[1].context, calls[2].context}),
                 (QList<int>{1, 2, 3}));
    }

    void withoutTheExtensionNothingHappens() {
        AppContext app;
        // The desktop has no factory; a platform whose factory finds nothing is the same.
        for (bool withFactory : {false, true}) {
            // The pass without a factory has to come first, since nothing in the loop takes an
            // installed factory away again.
            if (withFactory)
                CallJavaContext::installFactory([](const QString &, const QString &) {
                    return std::unique_ptr<CallJavaContext>();
                });
            ANEHelper helper;
            QVERIFY(!helper.available());
            // There is no result to compare: these calls pass by returning although no context
            // exists.
            helper.startService();
            helper.stopService();
            helper.sendMsg(QStringLiteral("teacher1"));
        }
    }
};

QTEST_GUILESS_MAIN(TestANEHelper)
#include "tst_anehelper.moc"
