#pragma once

#include "FaultEvent.h"
#include "ResultEvent.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkReply;

// One remoting call under way. Raises result or fault for the gateway's answer, or
// failed when the gateway could not be reached or did not answer in AMF; then deletes itself.
class PendingCall : public QObject {
    Q_OBJECT

public:
    PendingCall(QNetworkReply *reply, QObject *parent = nullptr);
    ~PendingCall() override;

signals:
    void result(const ResultEvent &event);
    void fault(const FaultEvent &event);
    void failed(const QString &reason);

private:
    void onFinished();

    QPointer<QNetworkReply> m_reply;
};
