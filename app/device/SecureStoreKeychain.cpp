/*
 * Runs each read, write or remove as its own QtKeychain job and translates the job's error into a
 * Result for the caller's callback. All three build the job, set the prefixed key and pass through
 * start, which fixes the job's settings and connects the answer before it runs. The jobs delete
 * themselves after finishing.
 */
#include "SecureStoreKeychain.h"

#include "shell/Debug.h"

#include <qt6keychain/keychain.h>

namespace {

// A missing entry stays distinct from a failing store, so callers can tell "nothing saved" from
// "cannot say".
SecureStore::Result resultOf(const QKeychain::Job *job) {
    switch (job->error()) {
    case QKeychain::NoError:
        return SecureStore::Result::Ok;
    case QKeychain::EntryNotFound:
        return SecureStore::Result::NotFound;
    default:
        // The error text names the backend's problem, never the value.
        Debug::out(QStringLiteral("credential store unavailable"), job->errorString());
        return SecureStore::Result::Unavailable;
    }
}

// Hands the outcome of a write or remove to the caller.
std::function<void(QKeychain::Job *)> reportTo(SecureStore::DoneCallback done) {
    return [done = std::move(done)](QKeychain::Job *job) {
        const SecureStore::Result result = resultOf(job);
        if (done)
            done(result);
    };
}

} // namespace

SecureStoreKeychain::SecureStoreKeychain(const QString &service, const QString &profile)
    : m_service(service), m_profile(profile) {}

SecureStoreKeychain::~SecureStoreKeychain() = default;

QString SecureStoreKeychain::entryKey(const QString &key) const {
    // Profile "anna" and key "login" give "anna#login"; with no profile the key stays bare.
    // Changing this format would leave entries already stored out of reach.
    return m_profile.isEmpty() ? key : m_profile + QLatin1Char('#') + key;
}

void SecureStoreKeychain::start(QKeychain::Job *job,
                                std::function<void(QKeychain::Job *)> finished) {
    job->setAutoDelete(true);
    job->setInsecureFallback(false); // never a clear-text file instead
    // m_guard is the context object: once the store is destroyed the connection is gone and the
    // callback does not run.
    QObject::connect(job, &QKeychain::Job::finished, &m_guard, std::move(finished));
    job->start();
}

void SecureStoreKeychain::read(const QString &key, ReadCallback done) {
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(entryKey(key));
    start(job, [done = std::move(done)](QKeychain::Job *j) {
        const Result result = resultOf(j);
        // The text is passed on only for Ok; other results bring an empty string, so callers must
        // check the result to recognise a stored empty value.
        if (done)
            done(result, result == Result::Ok
                             ? static_cast<QKeychain::ReadPasswordJob *>(j)->textData()
                             : QString());
    });
}

void SecureStoreKeychain::write(const QString &key, const QString &value, DoneCallback done) {
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(entryKey(key));
    job->setTextData(value);
    start(job, reportTo(std::move(done)));
}

void SecureStoreKeychain::remove(const QString &key, DoneCallback done) {
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(entryKey(key));
    start(job, reportTo(std::move(done)));
}
