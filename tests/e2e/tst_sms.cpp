/*
 * Posts one SMS request for a phone number to a server the test starts, then expects status 1 and
 * a data field of exactly 32 lowercase hex digits.
 */
#include "NetClientFixture.h"
#include "ServerFixture.h"

#include "net/SmsRequest.h"

#include <QRegularExpression>
#include <QtTest>

class TestSms : public QObject {
    Q_OBJECT

private slots:
    void serverAcceptsTheSignatureAndAnswersADigest() {
        ServerFixture server;
        QVERIFY(server.start());
        NetClientFixture app(server);
        QJsonObject answer;
        auto *sms = new SmsRequest([&](const QJsonObject &a) { answer = a; });
        // The spy is attached before post(), so the answer cannot slip past it.
        QSignalSpy handled(sms, &SmsRequest::handled);
        sms->post(QStringLiteral("13800000001"));
        QVERIFY(handled.wait(20000));
        QCOMPARE(answer.value("status").toInt(), 1);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$"))
                    .match(answer.value("data").toString())
                    .hasMatch());
    }
};

QTEST_GUILESS_MAIN(TestSms)
#include "tst_sms.moc"
