/*
 * Checks that the login password lives in a credential store and not in the plain profile store,
 * including the move of a password found in an old plain file and the case where no credential
 * store can be reached. The stores answer through callbacks, so small helpers start an operation
 * and wait for its answer. Two tests use the real keychain; the others use a store in memory whose
 * shared state outlives a single run and can be switched off.
 */
#include "DebugLogCapture.h"
#include "MemorySecureStore.h"
#include "StoreFiles.h"
#include "device/SecureStoreKeychain.h"
#include "shell/AppContext.h"
#include "shell/ShareObjectManager.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The non-ASCII characters show whether the text survives encoding; the searches in the plain
// files look for its UTF-8 bytes.
const QString Secret = QStringLiteral("s3cret-密码");

QString readPasswordNow() {
    QString result;
    bool answered = false;
    ShareObjectManager::readPassword([&](const QString &password) {
        result = password;
        answered = true;
    });
    // The macro leaves its function with a bare return when it fails, which a function with a
    // result does not allow, so it sits in a lambda of its own. After a timeout the test is marked
    // as failed, but the helper carries on and returns an empty string.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(answered, 20000); }();
    return result;
}

// Gives false both when the store refuses and when no answer arrives in time.
bool updatePasswordNow(const QString &password) {
    bool saved = false, answered = false;
    ShareObjectManager::updatePassword(password, [&](bool ok) {
        saved = ok;
        answered = true;
    });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(answered, 20000); }();
    return saved;
}

// Starts as Unavailable, so an operation that never answers cannot pass for a success.
struct KeychainAnswer {
    bool answered = false;
    SecureStore::Result result = SecureStore::Result::Unavailable;
    QString value;
};

KeychainAnswer keychainRead(SecureStore &store, const QString &key) {
    KeychainAnswer a;
    store.read(key, [&](SecureStore::Result r, const QString &v) { a = {true, r, v}; });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(a.answered, 20000); }();
    return a;
}

// Takes the operation as a function, so that write and remove, which report only a result, share
// one waiting routine.
SecureStore::Result keychainDone(const std::function<void(SecureStore::DoneCallback)> &op) {
    KeychainAnswer a;
    op([&](SecureStore::Result r) { a = {true, r, {}}; });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(a.answered, 20000); }();
    return a.result;
}

// A run of the application whose credential store is the one in memory.
struct MemoryRun {
    // The context is built first and its credential store is replaced afterwards. Runs given the
    // same Shared object see the same entries, which is how a restart is imitated.
    MemoryRun(const QString &profile, std::shared_ptr<MemorySecureStore::Shared> secure)
        : context(AppContext::Options{profile, {}}) {
        ShareObjectManager::setSecureStore(std::make_unique<MemorySecureStore>(std::move(secure)));
    }
    AppContext context;
};

QByteArray plainStoreBytes() {
    return storeFileBytes();
}

} // namespace

class TestSecureStore : public QObject {
    Q_OBJECT

private slots:
    // The real credential store: gnome-keyring on the session bus set up by scripts/test.
    void keychainKeepsOneEntryPerProfile() {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("no D-Bus session bus: run under dbus-run-session with gnome-keyring "
                  "(scripts/test does)");
        QTemporaryDir one, two;
        // Both stores have the same name and use the same key; only the profile folder tells their
        // entries apart.
        SecureStoreKeychain first(ShareObjectManager::StoreName, one.path());
        SecureStoreKeychain second(ShareObjectManager::StoreName, two.path());
        const QString key = ShareObjectManager::PasswordKey;

        QCOMPARE(keychainDone([&](auto done) { first.write(key, Secret, done); }),
                 SecureStore::Result::Ok);
        KeychainAnswer a = keychainRead(first, key);
        QCOMPARE(a.result, SecureStore::Result::Ok);
        QCOMPARE(a.value, Secret);
        QCOMPARE(keychainRead(second, key).result, SecureStore::Result::NotFound);

        // Also leaves the real keyring without the test entry.
        QCOMPARE(keychainDone([&](auto done) { first.remove(key, done); }),
                 SecureStore::Result::Ok);
        QCOMPARE(keychainRead(first, key).result, SecureStore::Result::NotFound);
    }

    void keychainRemembersAcrossARestart() {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("no D-Bus session bus: run under dbus-run-session with gnome-keyring "
                  "(scripts/test does)");
        QTemporaryDir dir;
        {
            AppContext context(AppContext::Options{dir.path(), {}});
            QVERIFY(updatePasswordNow(Secret));
        }
        {
            AppContext context(AppContext::Options{dir.path(), {}});
            QCOMPARE(readPasswordNow(), Secret);
            QVERIFY(!plainStoreBytes().contains(Secret.toUtf8()));
            // An empty password deletes the stored entry, which the third context then confirms.
            QVERIFY(updatePasswordNow(QString())); // forget it again
        }
        AppContext context(AppContext::Options{dir.path(), {}});
        QCOMPARE(readPasswordNow(), QString());
    }

    void passwordNeverReachesThePlainStore() {
        QTemporaryDir dir;
        auto secure = std::make_shared<MemorySecureStore::Shared>();
        MemoryRun run(dir.path(), secure);
        ShareObjectManager::update(QStringLiteral("LoginUser"), QStringLiteral("teacher1"));
        // The general update() is used on purpose with the password key: it must send this one
        // value to the credential store.
        ShareObjectManager::update(ShareObjectManager::PasswordKey, Secret);
        // The write finishes later, so the entry has to be waited for.
        QTRY_COMPARE(secure->entries.value(ShareObjectManager::PasswordKey), Secret);
        QVERIFY(!plainStoreBytes().contains(Secret.toUtf8()));
        QCOMPARE(ShareObjectManager::read(ShareObjectManager::PasswordKey).toString(), Secret);
    }

    void legacyPlainPasswordIsReadThenMoved() {
        QTemporaryDir dir;
        auto secure = std::make_shared<MemorySecureStore::Shared>();
        QFile old(dir.path() + QStringLiteral("/Verrane-Assistant.json"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // In the old format each value is an object with its type under "t" and its content under
        // "v". The file must be complete before the run starts.
        old.write(QJsonDocument::fromVariant(
                      QVariantMap{{QStringLiteral("format"), 1},
                                  {QStringLiteral("values"),
                                   QVariantMap{{QStringLiteral("LoginPwd"),
                                                QVariantMap{{QStringLiteral("t"), "text"},
                                                            {QStringLiteral("v"), Secret}}}}}})
                      .toJson());
        old.close();

        MemoryRun run(dir.path(), secure);
        DebugLogCapture log;
        QCOMPARE(readPasswordNow(), Secret);
        // Reading returns the password at once and the move follows in its own time, hence the
        // waiting checks here and below.
        QTRY_COMPARE(secure->entries.value(ShareObjectManager::PasswordKey), Secret);
        QTRY_VERIFY(!plainStoreBytes().contains(Secret.toUtf8()));
        QVERIFY(!log.contains(Secret));
    }

    void unavailableStoreStillLetsTheAppWork() {
        QTemporaryDir dir;
        auto secure = std::make_shared<MemorySecureStore::Shared>();
        // The switch is in the shared state, so it holds for the runs created from it.
        secure->available = false;
        MemoryRun run(dir.path(), secure);
        DebugLogCapture log;

        QCOMPARE(readPasswordNow(), QString());
        QVERIFY(!ShareObjectManager::canRememberPassword());
        // Saving must report failure rather than fall back to the plain file.
        QVERIFY(!updatePasswordNow(Secret));
        QVERIFY(log.contains(QStringLiteral("credential store unavailable")));
        QVERIFY(!log.contains(Secret));
        QVERIFY(!plainStoreBytes().contains(Secret.toUtf8()));
        // The rest of the store is not affected.
        ShareObjectManager::update(QStringLiteral("LoginRemeber"), true);
        QCOMPARE(ShareObjectManager::read(QStringLiteral("LoginRemeber")), QVariant(true));
    }

    void legacyPasswordStaysUntilItCanBeMoved() {
        QTemporaryDir dir;
        auto secure = std::make_shared<MemorySecureStore::Shared>();
        secure->available = false;
        {
            // This run only supplies the path of the old file. The file is closed at the end of
            // the block, before the next run looks for it.
            MemoryRun run(dir.path(), secure);
            // Plant the value the way an earlier version did: straight in the plain file.
            QFile f(ShareObjectManager::legacyStorePath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{\"format\":1,\"values\":{\"LoginPwd\":{\"t\":\"text\",\"v\":\"old-pass\"}}}");
        }
        {
            MemoryRun run(dir.path(), secure);
            QCOMPARE(readPasswordNow(), QStringLiteral("old-pass"));
            QTRY_VERIFY(!ShareObjectManager::canRememberPassword());
            // With nowhere to move it, the plain copy is the only one and must not be deleted.
            QVERIFY(plainStoreBytes().contains("old-pass"));
        }
        secure->available = true;
        MemoryRun run(dir.path(), secure);
        QCOMPARE(readPasswordNow(), QStringLiteral("old-pass"));
        QTRY_VERIFY(!plainStoreBytes().contains("old-pass"));
        // Needs no waiting: the plain copy may go only once the credential store holds the
        // password, so its absence means the entry is there.
        QCOMPARE(secure->entries.value(ShareObjectManager::PasswordKey),
                 QStringLiteral("old-pass"));
    }
};

QTEST_GUILESS_MAIN(TestSecureStore)
#include "tst_securestore.moc"
