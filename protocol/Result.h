#pragma once

#include "protocol/ErrorText.h"

#include <QString>

#include <optional>
#include <utility>

namespace protocol {

// Outcome of decoding outside bytes: a value, or an error text saying what was wrong and where.
// Decoders never throw; every failure comes back as an error text.
template <typename T> class Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    static Result failure(QString error) {
        Result r;
        r.m_error = ErrorText(std::move(error));
        return r;
    }
    static Result failure(ErrorText error) {
        Result r;
        r.m_error = std::move(error);
        return r;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only valid when ok().
    const T &value() const & { return *m_value; }
    T &value() & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const T &operator*() const & { return *m_value; }
    T &operator*() & { return *m_value; }
    const T *operator->() const { return &*m_value; }
    T *operator->() { return &*m_value; }

    // Empty when ok().
    const QString &error() const { return m_error.text(); }
    // The same, written only when read: for passing it on.
    const ErrorText &errorText() const { return m_error; }
    // The same handed over, for a caller that passes it on and drops the result.
    ErrorText takeErrorText() { return std::move(m_error); }

private:
    Result() = default;
    std::optional<T> m_value;
    ErrorText m_error;
};

} // namespace protocol
