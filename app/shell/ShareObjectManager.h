#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class SecureStore;

// The application's persistent key-value store "Verrane-Assistant" in the profile folder.
// Values are texts, Booleans and numbers and keep their type across a restart. Every write
// is committed when update() returns, and costs one row however large the store is
// (StoreDatabase). A key can also hold a JSON object kept member by member
// (updateMember), so that changing one member of a large map writes only that member.
//
// The remembered password ("LoginPwd") is never kept here: it lives in the credential store,
// whose answers are asynchronous, so it has its own calls (readPassword, updatePassword).
class ShareObjectManager {
public:
    static inline const QString StoreName = QStringLiteral("Verrane-Assistant");
    static inline const QString PasswordKey = QStringLiteral("LoginPwd");

    // The stored value, or a null QVariant when the key has never been written.
    // For "LoginPwd": the password last read or written in this run (see readPassword).
    static QVariant read(const QString &key);
    // Sets the key and saves the store. A null QVariant removes the key.
    // "LoginPwd" goes to the credential store instead (see updatePassword).
    static void update(const QString &key, const QVariant &value);

    // The JSON object held under the key (member by member, or as one JSON text); empty when
    // there is none or it is not readable. read(key) gives the same object as JSON text.
    static QJsonObject readObject(const QString &key);
    // Sets one member of that object (null or undefined removes it).
    static void updateMember(const QString &key, const QString &member, const QJsonValue &value);

    // Writes made while one lives are committed together when the last one goes.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
    };

    // Hands the remembered password (empty when none, or when the credential store is
    // unavailable) to the callback, later, on the UI thread. A password left in the plain
    // store by an earlier version is used, moved to the credential store and removed here.
    static void readPassword(std::function<void(const QString &password)> callback);
    // Remembers the password; the empty text forgets it. The callback, when given, learns
    // whether the credential store holds the new state.
    static void updatePassword(const QString &password, std::function<void(bool saved)> done = {});
    // False once the credential store has answered that it is unavailable in this run.
    static bool canRememberPassword();

    // The credential store used; the platform's one unless replaced (tests).
    static void setSecureStore(std::unique_ptr<SecureStore> store);

    // The folder of the store: the profile folder of the application object, or the
    // standard application data folder.
    static QString profileDir();
    static QString storePath();
    // The store file of the earlier format, read once into the new one, then removed.
    static QString legacyStorePath();
};
