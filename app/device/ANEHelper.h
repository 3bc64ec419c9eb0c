#pragma once

#include "CallJava.h"

#include <QString>

// What the application asks of the Android background service. Make one for each use, so
// that every call goes through a fresh extension context.
class ANEHelper {
public:
    ANEHelper() = default;

    void startService() { m_java.startService(true); }
    void stopService() { m_java.startService(false); }
    void sendMsg(const QString &msg) { m_java.setMsg(msg); }

    bool available() const { return m_java.available(); }

private:
    CallJava m_java;
};
