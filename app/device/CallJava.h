#pragma once

#include "CallJavaContext.h"

#include <QString>
#include <memory>

// The background-service extension's context, made when the wrapper is made. Without the
// extension every call does nothing.
class CallJava {
public:
    static inline const QString ExtensionId =
        QStringLiteral("com.nimbrel.aneextension.ServiceExtension");

    CallJava();

    // "service": true starts the notification service (or leaves it running), false stops it.
    void startService(bool on);
    // "send": the account that has just logged in.
    void setMsg(const QString &msg);

    bool available() const { return m_context != nullptr; }

private:
    std::unique_ptr<CallJavaContext> m_context;
};
