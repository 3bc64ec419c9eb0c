#include "DebugLogCapture.h"
#include "MemorySecureStore.h"
#include "shell/AppContext.h"
#include "shell/ShareObjectManager.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One run of the application on a profile folder, with a credential store in memory.
struct Run {
    explicit Run(const QString &profile, std::shared_ptr<MemorySecureStore::Shared> secure =
                                             std::make_shared<MemorySecureStore::Shared>())
        : context(AppContext::Options{profile, {}}) {
        ShareObjectManager::setSecureStore(std::make_unique<MemorySecureStore>(secure));
    }
    AppContext context;
};

QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class TestShareObject : public QObject {
    Q_OBJECT

private slots:
    void valuesKeepTheirTypeAcrossARestart_data() {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("false") << QVariant(false);
        QTest::newRow("integer") << QVariant(5);
        QTest::newRow("zero") << QVariant(0);
        QTest::newRow("64-bit integer") << QVariant(qlonglong(9007199254740993LL));
        QTest::newRow("fraction") << QVariant(2.5);
        QTest::newRow("empty text") << QVariant(QString());
        QTest::newRow("text") << QVariant(QStringLiteral("记住密码 \"quoted\" 13800138000"));
        QTest::newRow("text of digits") << QVariant(QStringLiteral("007"));
    }
    void valuesKeepTheirTypeAcrossARestart() {
        QFETCH(QVariant, value);
        QTemporaryDir dir;
        {
            Run run(dir.path());
            QVERIFY(ShareObjectManager::read(QStringLiteral("k")).isNull());
            ShareObjectManager::update(QStringLiteral("k"), value);
        }
        Run again(dir.path());
        const QVariant back = ShareObjectManager::read(QStringLiteral("k"));
        QCOMPARE(back.metaType(), value.metaType());
        QCOMPARE(back, value);
    }

    void nullRemovesAKey() {
        QTemporaryDir dir;
        {
            Run run(dir.path());
            ShareObjectManager::update(QStringLiteral("LoginAuto"), true);
            ShareObjectManager::update(QStringLiteral("LoginAuto"), QVariant());
        }
        Run again(dir.path());
        QVERIFY(ShareObjectManager::read(QStringLiteral("LoginAuto")).isNull());
    }

    void damagedFileReadsAsEmpty_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("\x00\xff not a store", 15);
        QTest::newRow("cut short")
            << QByteArray("{\"format\":1,\"values\":{\"LoginUser\":{\"t\":\"text\",\"v\":\"ab");
        QTest::newRow("wrong shape") << QByteArray("[1,2,3]");
        QTest::newRow("empty file") << QByteArray();
    }
    void damagedFileReadsAsEmpty() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/Verrane-Assistant.json");
        writeFile(path, bytes);
        DebugLogCapture log;
        {
            Run run(dir.path());
            QCOMPARE(ShareObjectManager::storePath(), path);
            QVERIFY(ShareObjectManager::read(QStringLiteral("LoginUser")).isNull());
            QVERIFY(log.contains(QStringLiteral("local store damaged")));
            // What was there is kept aside, and the store works again.
            QCOMPARE(fileBytes(path + QStringLiteral(".damaged")), bytes);
            ShareObjectManager::update(QStringLiteral("LoginUser"), QStringLiteral("teacher1"));
        }
        Run again(dir.path());
        QCOMPARE(ShareObjectManager::read(QStringLiteral("LoginUser")).toString(),
                 QStringLiteral("teacher1"));
    }

    void unknownEntryIsDroppedOthersKept() {
        QTemporaryDir dir;
        writeFile(dir.path() + QStringLiteral("/Verrane-Assistant.json"),
                  "{\"format\":1,\"values\":{\"a\":{\"t\":\"int\",\"v\":\"x\"},\"b\":{\"t\":"
                  "\"bool\",\"v\":true}}}");
        Run run(dir.path());
        QVERIFY(ShareObjectManager::read(QStringLiteral("a")).isNull());
        QCOMPARE(ShareObjectManager::read(QStringLiteral("b")), QVariant(true));
    }

    void everyWriteIsCompleteOnDisk() {
        QTemporaryDir dir;
        Run run(dir.path());
        for (int i = 0; i < 5; ++i) {
            ShareObjectManager::update(QStringLiteral("NotifyNum13800138000"), i);
            // Read behind the store's back: the file itself is whole after each write,
            // and no temporary file is left over.
            QJsonParseError error{};
            QJsonDocument::fromJson(fileBytes(ShareObjectManager::storePath()), &error);
            QCOMPARE(error.error, QJsonParseError::NoError);
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                     QStringList{QStringLiteral("Verrane-Assistant.json")});
        }
    }

    void unwritableProfileFolderKeepsTheRun() {
        QTemporaryDir dir;
        // A file where the profile folder should be: no folder can be made there.
        writeFile(dir.path() + QStringLiteral("/profile"), "not a folder");
        DebugLogCapture log;
        Run run(dir.path() + QStringLiteral("/profile/inner"));
        ShareObjectManager::update(QStringLiteral("LoginUser"), QStringLiteral("teacher1"));
        QVERIFY(log.contains(QStringLiteral("local store not writable")));
        QCOMPARE(ShareObjectManager::read(QStringLiteral("LoginUser")).toString(),
                 QStringLiteral("teacher1"));
    }
};

QTEST_GUILESS_MAIN(TestShareObject)
#include "tst_shareobject.moc"
