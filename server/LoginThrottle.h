#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

// Slows down password guessing: kMaxFailures wrong passwords for one account within
// kWindowSeconds make every further try for that account wait kWindowSeconds. Kept in
// memory; a restart forgets it.
class LoginThrottle {
public:
    static constexpr int kMaxFailures = 5;
    static constexpr qint64 kWindowSeconds = 60;
    // Seconds since 1970; the system clock unless a test sets another.
    using Clock = std::function<qint64()>;

    LoginThrottle();
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Seconds until the account may try again; 0 when it may now.
    qint64 waitFor(const QString &account) const;
    void failed(const QString &account);
    void succeeded(const QString &account) { m_records.remove(account); }

private:
    struct Record {
        QList<qint64> failures;
        qint64 lockedUntil = 0;
    };
    void forgetOld(qint64 now);

    Clock m_clock;
    QHash<QString, Record> m_records;
};
