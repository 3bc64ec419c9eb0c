#pragma once

#include "SecureStore.h"

#include <QObject>

namespace QKeychain {
class Job;
}

// The desktop credential store through QtKeychain (Secret Service, KWallet, Keychain,
// Windows credentials). Keys are kept under one service name and prefixed by the profile,
// so that two profiles on one machine are two users.
class SecureStoreKeychain : public SecureStore {
public:
    SecureStoreKeychain(const QString &service, const QString &profile);
    ~SecureStoreKeychain() override;

    void read(const QString &key, ReadCallback done) override;
    void write(const QString &key, const QString &value, DoneCallback done) override;
    void remove(const QString &key, DoneCallback done) override;

    QString entryKey(const QString &key) const;

private:
    void start(QKeychain::Job *job, std::function<void(QKeychain::Job *)> finished);

    QString m_service;
    QString m_profile;
    // Answers arriving after the store is gone are dropped with this object.
    QObject m_guard;
};
