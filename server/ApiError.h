#pragma once

#include <QString>

// A request the API refuses; its text is the message the user reads. What the action changed
// is undone, unless the refusal itself is something to keep (a wrong try counted).
class ApiError {
public:
    explicit ApiError(QString message) : m_message(std::move(message)) {}
    static ApiError keepingChanges(QString message) {
        ApiError e(std::move(message));
        e.m_keep = true;
        return e;
    }
    const QString &message() const { return m_message; }
    bool keepsChanges() const { return m_keep; }

private:
    QString m_message;
    bool m_keep = false;
};
