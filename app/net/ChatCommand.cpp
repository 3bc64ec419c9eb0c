#include "ChatCommand.h"

#include "ChatEvents.h"
#include "ChatSocket.h"
#include "SocketAliveManager.h"

#include "shell/DataManager.h"
#include "shell/Debug.h"
#include "shell/Session.h"

#include <cmath>

namespace chat = protocol::chat;

void ChatCommand::processConnected() {
    Debug::out(QStringLiteral("socket connected"));
    SocketAliveManager::setConnecting(false);
    const LoginUser &user = Session::current().user();
    // The session proves who logs in; the server takes the account from it.
    ChatSocket::send(
        {ChatSocket::CommandLogin, user.user, user.realname, Session::current().token()});
    ChatSocket::setDown(false);
    ChatSocket::sendOutbox();
}

void ChatCommand::processClosed() {
    if (SocketAliveManager::running())
        ChatSocket::setDown(true);
}

void ChatCommand::processError(const QString &type) {
    Debug::out(QStringLiteral("socket error"), type);
    SocketAliveManager::setConnecting(false);
    if (SocketAliveManager::running())
        ChatSocket::setDown(true);
}

void ChatCommand::receive(const QList<QJsonObject> &records) {
    const QList<QJsonObject> filed = DataManager::fileReceived(records);
    // Saved before the server hears of it: a copy it drops is in the store for good.
    QVariantList ack{ChatSocket::CommandAcknowledge};
    for (const QJsonObject &record : records) {
        const std::optional<qint64> id = DataManager::msgIdOf(record);
        if (!id)
            continue;
        ack.append(*id);
        if (ack.size() > AcknowledgeBatch) {
            ChatSocket::send(ack);
            ack = {ChatSocket::CommandAcknowledge};
        }
    }
    if (ack.size() > 1)
        ChatSocket::send(ack);
    if (filed.isEmpty())
        return;
    emit ChatEvents::instance().historyChanged();
    for (const QJsonObject &record : filed)
        emit ChatEvents::instance().messageReceived(record);
}

void ChatCommand::processServerCMD(const QVariant &cmd) {
    const QVariantMap object = cmd.toMap();
    const QVariant body = object.value(QStringLiteral("Body"));
    const double code = object.value(QStringLiteral("ActionCode")).toDouble();
    // What came, not what it says: messages are private.
    Debug::out(QStringLiteral("[SOCKET]:"), object.value(QStringLiteral("CommandName")).toString(),
               object.value(QStringLiteral("ActionCode")).toString(),
               QStringLiteral("%1 records")
                   .arg(body.metaType().id() == QMetaType::QVariantList
                            ? body.toList().size()
                            : qsizetype(body.isValid())));
    if (code > 0) {
        // Whole small codes only: 1.5 is no code this client knows.
        const int actionCode = code < 1000 && code == std::floor(code) ? int(code) : 0;
        if (actionCode == chat::ActionStored || actionCode == chat::ActionRefused) {
            for (const QVariant &guid : body.toList())
                if (guid.metaType().id() == QMetaType::QString)
                    ChatSocket::answered(guid.toString(), actionCode == chat::ActionStored);
            return;
        }
        if (actionCode != chat::ActionMessageList)
            return;
        QList<QJsonObject> records;
        for (const QVariant &record : body.toList()) {
            if (record.metaType().id() == QMetaType::QVariantMap)
                records.append(QJsonObject::fromVariantMap(record.toMap()));
        }
        receive(records);
        return;
    }
    if (object.value(QStringLiteral("CommandName")).toString() != COMMAND_MESSAGE ||
        body.metaType().id() != QMetaType::QVariantMap)
        return;
    receive({QJsonObject::fromVariantMap(body.toMap())});
}
