/*
 * Checks the local key-value store across restarts, damage, migration and a folder that cannot be
 * written. A restart is imitated by ending one Run and starting another on the same temporary
 * folder, so whatever the second one reads must have come from disk. Where the stored form
 * matters, the tests write files before a run starts or read the database through a connection of
 * their own.
 */
#include "DebugLogCapture.h"
#include "MemorySecureStore.h"
#include "shell/AppContext.h"
#include "shell/ShareObjectManager.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One run of the application on a profile folder, with a credential store in memory.
struct Run {
    // The default argument is evaluated at each call, so two runs share credentials only if the
    // caller passes the same object.
    explicit Run(const QString &profile, std::shared_ptr<MemorySecureStore::Shared> secure =
                                             std::make_shared<MemorySecureStore::Shared>())
        : context(AppContext::Options{profile, {}}) {
        ShareObjectManager::setSecureStore(std::make_unique<MemorySecureStore>(secure));
    }
    AppContext context;
};

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // On failure this leaves only the helper; the test is marked as failed but its caller goes on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is closed when the helper returns, so the bytes are in place before a run opens the
    // folder.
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
        // This is 2 to the power of 53 plus 1, the first whole number a double cannot hold; stored
        // as a double it would come back as 9007199254740992.
        QTest::newRow("64-bit integer") << QVariant(qlonglong(9007199254740993LL));
        QTest::newRow("fraction") << QVariant(2.5);
        QTest::newRow("empty text") << QVariant(QString());
        QTest::newRow("text") << QVariant(QStringLiteral("记住密码 \"quoted\" 13800138000"));
        // Must stay text: read as a number it would lose its zeros and become 7.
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
        // The type is compared on its own, because QVariant treats numbers of different types as
        // equal when their values match, such as 5 and 5.0.
        QCOMPARE(back.metaType(), value.metaType());
        QCOMPARE(back, value);
    }

    // Writing a null value deletes the entry, and the deletion must reach the disk, as the second
    // run shows.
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

    // A damaged store, of either format, is kept aside whole and the store works again.
    void damagedFileReadsAsEmpty_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        // The length is given because the data begins with a zero byte, where a constructor
        // without a length would stop.
        QTest::newRow("earlier format, not JSON")
            << "Verrane-Assistant.json" << QByteArray("\x00\xff not a store", 15);
        QTest::newRow("earlier format, cut short")
            << "Verrane-Assistant.json"
            << QByteArray("{\"format\":1,\"values\":{\"LoginUser\":{\"t\":\"text\",\"v\":\"ab");
        QTest::newRow("earlier format, wrong shape")
            << "Verrane-Assistant.json" << QByteArray("[1,2,3]");
        // An empty file is damaged too, and is not taken for a store without entries.
        QTest::newRow("earlier format, empty") << "Verrane-Assistant.json" << QByteArray();
        QTest::newRow("database, not a database")
            << "Verrane-Assistant.sqlite" << QByteArray("\x00\xff not a store at all", 22);
        // These 15 characters and a zero byte are the 16 bytes every SQLite file starts with, so
        // the file looks right at first and fails only in what follows. The zero is appended
        // separately because the constructor stops at it.
        QByteArray header("SQLite format 3");
        header.append('\0');
        QTest::newRow("database, cut short")
            << "Verrane-Assistant.sqlite" << header + QByteArray(300, 'x');
    }
    void damagedFileReadsAsEmpty() {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.path() + QLatin1Char('/') + file;
        writeFile(path, bytes);
        // Capturing starts before the run, since the damage may be reported while the store is
        // being opened.
        DebugLogCapture log;
        {
            Run run(dir.path());
            QVERIFY(ShareObjectManager::read(QStringLiteral("LoginUser")).isNull());
            QVERIFY(log.contains(QStringLiteral("local store damaged")));
            // What was there is kept aside, and the store works again.
            QCOMPARE(fileBytes(path + QStringLiteral(".damaged")), bytes);
            ShareObjectManager::update(QStringLiteral("LoginUser"), QStringLiteral("teacher1"));
        }
        // Proves that the value written after the damage went to a working store on disk and not
        // just to memory.
        Run again(dir.path());
        QCOMPARE(ShareObjectManager::read(QStringLiteral("LoginUser")).toString(),
                 QStringLiteral("teacher1"));
    }

    // One bad entry does not condemn the file: "a" claims to be an int but holds "x" and is
    // dropped, while "b" is still read.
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
        // Read behind the store's back, as another process would: each write is committed
        // when update() returns.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "other");
        other.setDatabaseName(ShareObjectManager::storePath());
        for (int i = 0; i < 5; ++i) {
            // Writes 0 to 4 under the same key, so the query must find the newest value each time
            // and not an older one.
            ShareObjectManager::update(QStringLiteral("NotifyNum13800138000"), i);
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec("SELECT value FROM entries WHERE key = 'NotifyNum13800138000'"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), i);
            // An open query keeps a read lock on the database, which could block the next update.
            q.finish();
            other.close();
        }
        // Qt expects no handle to a connection to remain when it is removed, so this one is
        // emptied first.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("other");
    }

    // A store of the earlier format (one JSON file) is taken in at the first start, types
    // and all, and kept aside; the chat history map becomes one row per conversation at
    // its first change and reads back the same.
    void earlierStoreIsMigrated() {
        QTemporaryDir dir;
        writeFile(
            dir.path() + QStringLiteral("/Verrane-Assistant.json"),
            "{\"format\":1,\"values\":{\"LoginUser\":{\"t\":\"text\",\"v\":\"teacher1\"},"
            "\"LoginAuto\":{\"t\":\"bool\",\"v\":true},\"NotifyNum1\":{\"t\":\"int\",\"v\":\"7\"},"
            "\"ChatMessageUser1\":{\"t\":\"text\",\"v\":\"{\\\"a\\\":[1],\\\"b\\\":[2]}\"}}}");
        {
            Run run(dir.path());
            QCOMPARE(ShareObjectManager::read(QStringLiteral("LoginUser")), QVariant("teacher1"));
            QCOMPARE(ShareObjectManager::read(QStringLiteral("LoginAuto")), QVariant(true));
            // The old file holds this number as the text "7" with the type int, and it must arrive
            // as a number.
            QCOMPARE(ShareObjectManager::read(QStringLiteral("NotifyNum1")), QVariant(7));
            QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/Verrane-Assistant.json")));
            // Adds a member to a value that is still one JSON text from the old file; "a" and "b"
            // must survive the change.
            ShareObjectManager::updateMember(QStringLiteral("ChatMessageUser1"), "c",
                                             QJsonArray{3});
        }
        Run again(dir.path());
        QCOMPARE(ShareObjectManager::read(QStringLiteral("LoginUser")), QVariant("teacher1"));
        const QJsonObject history =
            ShareObjectManager::readObject(QStringLiteral("ChatMessageUser1"));
        QCOMPARE(history,
                 (QJsonObject{{"a", QJsonArray{1}}, {"b", QJsonArray{2}}, {"c", QJsonArray{3}}}));
        // Read as a plain value, the history is still a single JSON text with the same content as
        // readObject() gives.
        QCOMPARE(
            QJsonDocument::fromJson(
                ShareObjectManager::read(QStringLiteral("ChatMessageUser1")).toString().toUtf8())
                .object(),
            history);
        // A null member value removes that member, just as a null value removes a key.
        ShareObjectManager::updateMember(QStringLiteral("ChatMessageUser1"), "a", QJsonValue());
        QVERIFY(!ShareObjectManager::readObject(QStringLiteral("ChatMessageUser1")).contains("a"));
    }

    void unwritableProfileFolderKeepsTheRun() {
        QTemporaryDir dir;
        // A file where the profile folder should be: no folder can be made there.
        writeFile(dir.path() + QStringLiteral("/profile"), "not a folder");
        DebugLogCapture log;
        // The folder "inner" would have to lie inside a plain file, so creating it fails whatever
        // rights the user has.
        Run run(dir.path() + QStringLiteral("/profile/inner"));
        ShareObjectManager::update(QStringLiteral("LoginUser"), QStringLiteral("teacher1"));
        QVERIFY(log.contains(QStringLiteral("local store not writable")));
        // The value is kept for the length of the run even though it could not be saved.
        QCOMPARE(ShareObjectManager::read(QStringLiteral("LoginUser")).toString(),
                 QStringLiteral("teacher1"));
    }
};

QTEST_GUILESS_MAIN(TestShareObject)
#include "tst_shareobject.moc"
