/*
 * Answers each call from a zero timer: read, write and remove queue a lambda that works on the
 * shared entries and then reports the result. A test therefore sees no effect until the event loop
 * runs.
 */
#include "MemorySecureStore.h"

#include <QTimer>

void MemorySecureStore::later(std::function<void()> answer) {
    // With m_guard as context, a pending answer is dropped when the store is destroyed first.
    QTimer::singleShot(0, &m_guard, std::move(answer));
}

void MemorySecureStore::read(const QString &key, ReadCallback done) {
    later([shared = m_shared, key, done = std::move(done)] {
        if (!done)
            return;
        if (!shared->available)
            done(Result::Unavailable, QString());
        else if (!shared->entries.contains(key))
            done(Result::NotFound, QString());
        else
            done(Result::Ok, shared->entries.value(key));
    });
}

void MemorySecureStore::write(const QString &key, const QString &value, DoneCallback done) {
    later([shared = m_shared, key, value, done = std::move(done)] {
        // available is looked at when the timer fires, not at the call, so a switch in between
        // counts.
        if (shared->available)
            shared->entries.insert(key, value);
        if (done)
            done(shared->available ? Result::Ok : Result::Unavailable);
    });
}

void MemorySecureStore::remove(const QString &key, DoneCallback done) {
    later([shared = m_shared, key, done = std::move(done)] {
        Result result = Result::Unavailable;
        if (shared->available)
            result = shared->entries.remove(key) > 0 ? Result::Ok : Result::NotFound;
        if (done)
            done(result);
    });
}
