#pragma once

#include <QString>

// A request the API refuses; its text is the message the user reads.
class ApiError {
public:
    explicit ApiError(QString message) : m_message(std::move(message)) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
