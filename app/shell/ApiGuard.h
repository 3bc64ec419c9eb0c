#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

// Whom an answer is for. An answer whose guard is no longer live is dropped without a word:
// its owner is gone, or its generation has moved on (the screen was opened again, the user
// tapped again), so a late answer can never act on a screen that has moved on.
//
//     api::getPushList(sid, cid).send(this, ...);                 // dropped once this is gone
//     api::login(...).send(m_attempts.next(this), ...);           // only the newest attempt
//     api::getDailyList(...).send(openingGuard(), ...);           // screens: this opening only
class ApiGuard {
public:
    // Live while owner exists.
    ApiGuard(QObject *owner) : m_owner(owner) {} // NOLINT: implicit on purpose
    ApiGuard(QObject *owner, std::weak_ptr<const quint64> generation, quint64 value)
        : m_owner(owner), m_generation(std::move(generation)), m_value(value), m_counted(true) {}

    // Always live: for calls whose answer concerns nobody in particular (tools, tests).
    static ApiGuard unowned() {
        ApiGuard g(nullptr);
        g.m_unowned = true;
        return g;
    }

    bool live() const {
        if (m_unowned)
            return true;
        if (!m_owner)
            return false;
        if (!m_counted)
            return true;
        const auto now = m_generation.lock();
        return now && *now == m_value;
    }

private:
    QPointer<QObject> m_owner;
    std::weak_ptr<const quint64> m_generation;
    quint64 m_value = 0;
    bool m_counted = false;
    bool m_unowned = false;
};

// A counter of "which request is current". next() makes every guard handed out before stale.
class ApiGeneration {
public:
    // Stales every earlier guard and hands out one for the new generation.
    ApiGuard next(QObject *owner) {
        ++*m_value;
        return current(owner);
    }
    // A guard for the present generation.
    ApiGuard current(QObject *owner) const { return ApiGuard(owner, m_value, *m_value); }
    // Stales every guard handed out so far.
    void invalidate() { ++*m_value; }

private:
    std::shared_ptr<quint64> m_value = std::make_shared<quint64>(0);
};
