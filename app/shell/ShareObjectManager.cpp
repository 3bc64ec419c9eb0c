/*
 * Keeps settings in memory and writes each change through to a database, while the password goes
 * to a separate credential store. The first access loads everything, and later reads of ordinary
 * keys come from memory. A key is held either as one plain value or as a map with one row per
 * member, and writing converts between the two. Password calls answer through callbacks, and a
 * generation counter keeps a late answer from replacing a newer password.
 */
#include "ShareObjectManager.h"

#include "AppContext.h"
#include "Debug.h"
#include "device/SecureStoreKeychain.h"

#include "StoreDatabase.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTimer>
#include <optional>

namespace {

struct ShareObjectState {
    bool loaded = false;
    StoreDatabase db;
    QVariantMap values;
    QHash<QString, QMap<QString, QByteArray>> members; // map keys: member -> JSON text
    std::unique_ptr<SecureStore> secure;
    bool secureUnavailable = false;
    std::optional<QString> password; // as last read or written in this run
    quint64 passwordGeneration = 0;  // tells a stale read from a newer write
    QObject guard;                   // deferred answers die with the state
};

ShareObjectState &state() {
    ShareObjectState &s = AppContext::get<ShareObjectState>();
    if (!s.loaded) {
        // Set before opening, so the store is opened once per state, whatever the outcome.
        s.loaded = true;
        StoreDatabase::Contents contents;
        s.db.open(ShareObjectManager::storePath(), ShareObjectManager::legacyStorePath(), contents);
        s.values = std::move(contents.values);
        s.members = std::move(contents.members);
    }
    return s;
}

// A QJsonDocument holds only an array or object at its top, so the value is wrapped in an array
// and the brackets are cut off again: 5 becomes "[5]" and then "5". objectOf puts the brackets
// back to parse it.
QByteArray compact(const QJsonValue &value) {
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

// The object a map key holds: its members, or a plain value of JSON text (an earlier way of
// keeping it). Unreadable text is an empty object.
QJsonObject objectOf(const ShareObjectState &s, const QString &key) {
    QJsonObject object;
    const auto members = s.members.constFind(key);
    if (members != s.members.cend()) {
        for (auto it = members->cbegin(); it != members->cend(); ++it) {
            const QJsonDocument doc = QJsonDocument::fromJson("[" + it.value() + "]");
            object.insert(it.key(), doc.array().at(0));
        }
        return object;
    }
    const QVariant plain = s.values.value(key);
    if (!plain.isValid())
        return object;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(plain.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        Debug::out(QStringLiteral("stored map unreadable, read as empty"), key,
                   error.errorString());
        return object;
    }
    return doc.object();
}

// The keychain store is created on first use, unless setSecureStore has supplied another one
// before.
SecureStore &secureStore() {
    ShareObjectState &s = state();
    if (!s.secure)
        s.secure = std::make_unique<SecureStoreKeychain>(ShareObjectManager::StoreName,
                                                         ShareObjectManager::profileDir());
    return *s.secure;
}

// The flag is never cleared, so the message is logged once per state.
void noteUnavailable() {
    ShareObjectState &s = state();
    if (!s.secureUnavailable)
        Debug::out(QStringLiteral("credential store unavailable: the password cannot be "
                                  "remembered"));
    s.secureUnavailable = true;
}

void removePlain(const QString &key) {
    ShareObjectState &s = state();
    // The database is touched only when a plain value was really there, so repeated calls cost
    // nothing.
    if (s.values.remove(key) > 0) {
        s.db.remove(key);
        s.db.scrub();
    }
}

} // namespace

QString ShareObjectManager::profileDir() {
    // The profile directory from the options wins; without an application object or a set
    // directory, the platform's data location is used.
    QString dir = AppContext::current() ? AppContext::current()->options().profileDir : QString();
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(dir).absolutePath();
}

QString ShareObjectManager::storePath() {
    return profileDir() + QLatin1Char('/') + StoreName + QStringLiteral(".sqlite");
}

QString ShareObjectManager::legacyStorePath() {
    return profileDir() + QLatin1Char('/') + StoreName + QStringLiteral(".json");
}

QVariant ShareObjectManager::read(const QString &key) {
    ShareObjectState &s = state();
    // Once the password has been read or written in this run, the remembered copy answers, even
    // when it is empty.
    if (key == PasswordKey && s.password)
        return *s.password;
    // A map is handed out as JSON text, so callers see the same form whether it is stored whole or
    // by member.
    if (s.members.contains(key))
        return QString::fromUtf8(QJsonDocument(objectOf(s, key)).toJson(QJsonDocument::Compact));
    return s.values.value(key);
}

ShareObjectManager::Batch::Batch() {
    state().db.transaction();
}

// Commits however the scope is left, by an early return or an exception as well; nothing is rolled
// back.
ShareObjectManager::Batch::~Batch() {
    state().db.commit();
}

QJsonObject ShareObjectManager::readObject(const QString &key) {
    return objectOf(state(), key);
}

// Changes one member without rewriting the rest of the map. A null or undefined value deletes the
// member.
void ShareObjectManager::updateMember(const QString &key, const QString &member,
                                      const QJsonValue &value) {
    ShareObjectState &s = state();
    const bool wasPlain = s.values.contains(key);
    s.db.transaction();
    // The object has to be read before its plain value is dropped. The database removal comes
    // before the new rows, since update uses the same call to clear member rows. A plain
    // {"a":1,"b":"x"} ends as row a with 1 and row b with "x".
    if (wasPlain) {
        // Kept whole until now: from here on, one row per member.
        const QJsonObject object = objectOf(s, key);
        s.values.remove(key);
        s.db.remove(key);
        auto &rows = s.members[key];
        for (auto it = object.begin(); it != object.end(); ++it) {
            rows.insert(it.key(), compact(it.value()));
            s.db.writeMember(key, it.key(), rows.value(it.key()));
        }
    }
    if (value.isNull() || value.isUndefined()) {
        if (s.members[key].remove(member) > 0)
            s.db.removeMember(key, member);
    } else {
        const QByteArray json = compact(value);
        s.members[key].insert(member, json);
        s.db.writeMember(key, member, json);
    }
    s.db.commit();
}

// Stores a plain value, or deletes the key when the value is null.
void ShareObjectManager::update(const QString &key, const QVariant &value) {
    if (key == PasswordKey) {
        updatePassword(value.toString());
        return;
    }
    ShareObjectState &s = state();
    // read prefers members, so rows left behind would hide the new plain value.
    if (s.members.remove(key) > 0)
        s.db.remove(key);
    if (value.isNull()) {
        if (s.values.remove(key) > 0)
            s.db.remove(key);
        return;
    }
    s.values.insert(key, value);
    s.db.write(key, value);
}

// Delivers the password through the callback, empty when there is none. A plain value still in the
// database is used first and moved to the credential store.
void ShareObjectManager::readPassword(std::function<void(const QString &)> callback) {
    ShareObjectState &s = state();
    const QVariant legacy = s.values.value(PasswordKey);
    if (legacy.isValid() && !legacy.toString().isEmpty()) {
        // An earlier version kept it in the clear: use it and move it.
        const QString password = legacy.toString();
        s.password = password;
        // Makes any read already under way stale, so its answer cannot replace this password.
        ++s.passwordGeneration;
        secureStore().write(PasswordKey, password, [](SecureStore::Result result) {
            if (result == SecureStore::Result::Ok) {
                // The plain copy goes only after the credential store has confirmed the write;
                // after a failure it stays and the next readPassword tries again.
                removePlain(PasswordKey);
                Debug::out(QStringLiteral("remembered password moved to the credential store"));
            } else {
                noteUnavailable();
            }
        });
        // Answers from the event loop, not inside this call, and takes the password as it is then,
        // so an update made in between wins. The guard drops the answer if the state is gone.
        QTimer::singleShot(0, &s.guard, [callback = std::move(callback)] {
            if (callback)
                callback(state().password.value_or(QString()));
        });
        return;
    }
    // Here the plain value is empty text and holds nothing worth moving.
    if (legacy.isValid())
        removePlain(PasswordKey);
    const quint64 generation = s.passwordGeneration;
    secureStore().read(PasswordKey, [generation, callback = std::move(callback)](
                                        SecureStore::Result result, const QString &value) {
        ShareObjectState &st = state();
        if (result == SecureStore::Result::Unavailable)
            noteUnavailable();
        // Example: a read starts at generation 3 and updatePassword raises it to 4 before the
        // answer arrives. The answer is then ignored and the callback receives the newer password.
        if (generation == st.passwordGeneration)
            st.password = result == SecureStore::Result::Ok ? value : QString();
        if (callback)
            callback(st.password.value_or(QString()));
    });
}

// Memory changes at once, the credential store later; done hears false only when that store is
// unavailable. An empty password removes the entry.
void ShareObjectManager::updatePassword(const QString &password, std::function<void(bool)> done) {
    ShareObjectState &s = state();
    s.password = password;
    ++s.passwordGeneration;
    removePlain(PasswordKey);
    auto finished = [done = std::move(done)](SecureStore::Result result) {
        if (result == SecureStore::Result::Unavailable)
            noteUnavailable();
        if (done)
            done(result != SecureStore::Result::Unavailable);
    };
    if (password.isEmpty())
        secureStore().remove(PasswordKey, std::move(finished));
    else
        secureStore().write(PasswordKey, password, std::move(finished));
}

// Optimistic: true until a store operation has reported the store unavailable.
bool ShareObjectManager::canRememberPassword() {
    return !state().secureUnavailable;
}

// Takes ownership and drops the previous store. Passing null makes the next use create the
// keychain store again.
void ShareObjectManager::setSecureStore(std::unique_ptr<SecureStore> store) {
    state().secure = std::move(store);
}
