#pragma once

#include "device/BackgroundService.h"

#include <QStringList>

// Test double of the background service: records each call as "service:true",
// "service:false" or "send:<account>", in order, into a list the test keeps.
class RecordingBackgroundService : public BackgroundService {
public:
    explicit RecordingBackgroundService(QStringList *calls) : m_calls(calls) {}
    void startService() override { m_calls->append(QStringLiteral("service:true")); }
    void stopService() override { m_calls->append(QStringLiteral("service:false")); }
    void sendMsg(const QString &account) override {
        m_calls->append(QStringLiteral("send:") + account);
    }

private:
    QStringList *m_calls;
};
