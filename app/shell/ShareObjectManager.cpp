#include "ShareObjectManager.h"

#include "AppContext.h"
#include "Debug.h"
#include "device/SecureStoreKeychain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <limits>
#include <optional>

namespace {

constexpr int FormatVersion = 1;

struct ShareObjectState {
    bool loaded = false;
    QVariantMap values;
    std::unique_ptr<SecureStore> secure;
    bool secureUnavailable = false;
    std::optional<QString> password; // as last read or written in this run
    quint64 passwordGeneration = 0;  // tells a stale read from a newer write
    QObject guard;                   // deferred answers die with the state
};

// Each value is stored with its type so that a Boolean reads back as a Boolean and an
// integer as an integer (JSON alone has only one kind of number).
QJsonObject typed(const char *type, const QJsonValue &value) {
    return QJsonObject{{QStringLiteral("t"), QLatin1String(type)}, {QStringLiteral("v"), value}};
}

QJsonObject encode(const QVariant &value) {
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return typed("bool", value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        // Decimal text keeps 64-bit values exact.
        return typed("int", value.toString());
    case QMetaType::Double:
    case QMetaType::Float:
        return typed("double", value.toDouble());
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        return typed("text", value.toString());
    default:
        return typed("json", QJsonValue::fromVariant(value));
    }
}

QVariant decode(const QJsonValue &stored) {
    const QJsonObject entry = stored.toObject();
    const QString type = entry.value(QStringLiteral("t")).toString();
    const QJsonValue v = entry.value(QStringLiteral("v"));
    if (type == QLatin1String("bool") && v.isBool())
        return v.toBool();
    if (type == QLatin1String("int") && v.isString()) {
        bool ok = false;
        const qlonglong n = v.toString().toLongLong(&ok);
        if (!ok)
            return {};
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return int(n);
        return n;
    }
    if (type == QLatin1String("double") && v.isDouble())
        return v.toDouble();
    if (type == QLatin1String("text") && v.isString())
        return v.toString();
    if (type == QLatin1String("json") && !v.isUndefined())
        return v.toVariant();
    return {};
}

QVariantMap loadFile(const QString &path) {
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        Debug::out(QStringLiteral("local store not readable, starting empty"), path,
                   file.errorString());
        return {};
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    const QJsonObject values = doc.object().value(QStringLiteral("values")).toObject();
    if (error.error != QJsonParseError::NoError || !doc.isObject() ||
        !doc.object().value(QStringLiteral("values")).isObject()) {
        // Keep the damaged file beside the store so that nothing is lost for good.
        const QString kept = path + QStringLiteral(".damaged");
        QFile::remove(kept);
        QFile::copy(path, kept);
        Debug::out(QStringLiteral("local store damaged, starting empty; kept as"), kept,
                   error.errorString());
        return {};
    }
    QVariantMap result;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QVariant value = decode(it.value());
        if (value.isValid())
            result.insert(it.key(), value);
        else
            Debug::out(QStringLiteral("local store entry unreadable, dropped"), it.key());
    }
    return result;
}

bool saveFile(const QString &path, const QVariantMap &values) {
    QJsonObject stored;
    for (auto it = values.begin(); it != values.end(); ++it)
        stored.insert(it.key(), encode(it.value()));
    QJsonObject root;
    root.insert(QStringLiteral("format"), FormatVersion);
    root.insert(QStringLiteral("values"), stored);

    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Debug::out(QStringLiteral("local store not writable"), path, file.errorString());
        return false;
    }
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    if (!file.commit()) {
        Debug::out(QStringLiteral("local store not saved"), path, file.errorString());
        return false;
    }
    return true;
}

ShareObjectState &state() {
    ShareObjectState &s = AppContext::get<ShareObjectState>();
    if (!s.loaded) {
        s.values = loadFile(ShareObjectManager::storePath());
        s.loaded = true;
    }
    return s;
}

SecureStore &secureStore() {
    ShareObjectState &s = state();
    if (!s.secure)
        s.secure = std::make_unique<SecureStoreKeychain>(ShareObjectManager::StoreName,
                                                         ShareObjectManager::profileDir());
    return *s.secure;
}

void noteUnavailable() {
    ShareObjectState &s = state();
    if (!s.secureUnavailable)
        Debug::out(QStringLiteral("credential store unavailable: the password cannot be "
                                  "remembered"));
    s.secureUnavailable = true;
}

void removePlain(const QString &key) {
    ShareObjectState &s = state();
    if (s.values.remove(key) > 0)
        saveFile(ShareObjectManager::storePath(), s.values);
}

} // namespace

QString ShareObjectManager::profileDir() {
    QString dir = AppContext::current() ? AppContext::current()->options().profileDir : QString();
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(dir).absolutePath();
}

QString ShareObjectManager::storePath() {
    return profileDir() + QLatin1Char('/') + StoreName + QStringLiteral(".json");
}

QVariant ShareObjectManager::read(const QString &key) {
    ShareObjectState &s = state();
    if (key == PasswordKey && s.password)
        return *s.password;
    return s.values.value(key);
}

void ShareObjectManager::update(const QString &key, const QVariant &value) {
    if (key == PasswordKey) {
        updatePassword(value.toString());
        return;
    }
    ShareObjectState &s = state();
    if (value.isNull())
        s.values.remove(key);
    else
        s.values.insert(key, value);
    saveFile(storePath(), s.values);
}

void ShareObjectManager::readPassword(std::function<void(const QString &)> callback) {
    ShareObjectState &s = state();
    const QVariant legacy = s.values.value(PasswordKey);
    if (legacy.isValid() && !legacy.toString().isEmpty()) {
        // An earlier version kept it in the clear: use it and move it.
        const QString password = legacy.toString();
        s.password = password;
        ++s.passwordGeneration;
        secureStore().write(PasswordKey, password, [](SecureStore::Result result) {
            if (result == SecureStore::Result::Ok) {
                removePlain(PasswordKey);
                Debug::out(QStringLiteral("remembered password moved to the credential store"));
            } else {
                noteUnavailable();
            }
        });
        QTimer::singleShot(0, &s.guard, [callback = std::move(callback)] {
            if (callback)
                callback(state().password.value_or(QString()));
        });
        return;
    }
    if (legacy.isValid())
        removePlain(PasswordKey);
    const quint64 generation = s.passwordGeneration;
    secureStore().read(PasswordKey, [generation, callback = std::move(callback)](
                                        SecureStore::Result result, const QString &value) {
        ShareObjectState &st = state();
        if (result == SecureStore::Result::Unavailable)
            noteUnavailable();
        if (generation == st.passwordGeneration)
            st.password = result == SecureStore::Result::Ok ? value : QString();
        if (callback)
            callback(st.password.value_or(QString()));
    });
}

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

bool ShareObjectManager::canRememberPassword() {
    return !state().secureUnavailable;
}

void ShareObjectManager::setSecureStore(std::unique_ptr<SecureStore> store) {
    state().secure = std::move(store);
}
