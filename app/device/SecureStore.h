#pragma once

#include <QString>
#include <functional>

// The platform's protected storage for credentials. Every operation answers later, on the UI
// thread, exactly once through its callback (which may be empty).
class SecureStore {
public:
    enum class Result {
        Ok,
        NotFound,    // read or remove of a key that holds nothing
        Unavailable, // no credential store, locked, or refused: nothing was stored or read
    };
    using ReadCallback = std::function<void(Result, const QString &value)>;
    using DoneCallback = std::function<void(Result)>;

    virtual ~SecureStore() = default;
    virtual void read(const QString &key, ReadCallback done) = 0;
    virtual void write(const QString &key, const QString &value, DoneCallback done) = 0;
    virtual void remove(const QString &key, DoneCallback done) = 0;
};
