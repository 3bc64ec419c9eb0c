#pragma once

#include "device/SecureStore.h"

#include <QMap>
#include <QObject>

// A credential store in memory that answers on the next event-loop turn, like the real one.
// Set available to false to play a machine without a credential store.
class MemorySecureStore : public SecureStore {
public:
    struct Shared {
        QMap<QString, QString> entries;
        bool available = true;
    };

    // The entries may outlive the store, so a test can look at them after handing it over.
    explicit MemorySecureStore(std::shared_ptr<Shared> shared = std::make_shared<Shared>())
        : m_shared(std::move(shared)) {}

    void read(const QString &key, ReadCallback done) override;
    void write(const QString &key, const QString &value, DoneCallback done) override;
    void remove(const QString &key, DoneCallback done) override;

private:
    void later(std::function<void()> answer);

    std::shared_ptr<Shared> m_shared;
    QObject m_guard;
};
