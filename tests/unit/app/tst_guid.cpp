#include "shell/AppContext.h"
#include "shell/GUID.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

class TestGuid : public QObject {
    Q_OBJECT

private slots:
    void digestLayout() {
        // SHA-1("abc") = a9993e36 4706 816a ba3e 25717850c26c 9cd0d89d; the last 8 digits go.
        QCOMPARE(GUID::fromSource(QStringLiteral("abc")),
                 QStringLiteral("A9993E36-4706-816A-BA3E-25717850C26C"));
    }

    void manyInOneMillisecondAreUniqueAndWellFormed() {
        AppContext context;
        static const QRegularExpression layout(
            QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
        QSet<QString> seen;
        // A tight loop makes many identifiers within the same millisecond.
        for (int i = 0; i < 2000; ++i) {
            const QString id = GUID::create();
            QCOMPARE(id.size(), 36);
            QVERIFY2(layout.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
        }
        QCOMPARE(seen.size(), 2000);
    }
};

QTEST_GUILESS_MAIN(TestGuid)
#include "tst_guid.moc"
