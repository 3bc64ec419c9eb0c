#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class SecureStore;

// The application's persistent key-value store "Verrane-Assistant" in the profile folder.
// Values are texts, Booleans and numbers and keep their type across a restart. Every write
// is on disk when update() returns (temporary file, then rename).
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
};
