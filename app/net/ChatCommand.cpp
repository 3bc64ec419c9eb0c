#include "ChatCommand.h"

#include "ChatEvents.h"
#include "ChatSocket.h"
#include "SocketAliveManager.h"

#include "shell/DataManager.h"
#include "shell/Debug.h"
#include "shell/Session.h"

void ChatCommand::processConnected() {
    Debug::out(QStringLiteral("socket connected"));
    SocketAliveManager::setConnecting(false);
    const LoginUser &user = Session::current().user();
    ChatSocket::send({ChatSocket::CommandLogin, user.user, user.realname});
    ChatSocket::sendOutbox();
}

void ChatCommand::processError(const QString &type) {
    Debug::out(QStringLiteral("socket error"), type);
    SocketAliveManager::setConnecting(false);
}

QString ChatCommand::fileRecord(const QJsonObject &record) {
    const QJsonValue group = record.value(QStringLiteral("Group"));
    if (group.toVariant().toDouble() > 0)
        return DataManager::addChatMessageGroup(group, record);
    return DataManager::addChatMessageUser(record.value(QStringLiteral("SenderCode")).toString(),
                                           record);
}

void ChatCommand::processServerCMD(const QVariant &cmd) {
    // Formatted only when the debug output is on.
    Debug::out(QStringLiteral("[SOCKET]:"), cmd);
    const QVariantMap object = cmd.toMap();
    const QVariant body = object.value(QStringLiteral("Body"));
    const QVariant actionCode = object.value(QStringLiteral("ActionCode"));
    if (actionCode.toDouble() > 0) {
        if (actionCode.toDouble() != ActionMessageList)
            return;
        {
            // A list of kept messages is written once per conversation, not once per message.
            const DataManager::Batch batch;
            for (const QVariant &record : body.toList()) {
                if (record.metaType().id() == QMetaType::QVariantMap)
                    fileRecord(QJsonObject::fromVariantMap(record.toMap()));
            }
        }
        emit ChatEvents::instance().historyChanged();
        return;
    }
    if (object.value(QStringLiteral("CommandName")).toString() != COMMAND_MESSAGE ||
        body.metaType().id() != QMetaType::QVariantMap)
        return;
    QJsonObject record = QJsonObject::fromVariantMap(body.toMap());
    record.insert(QStringLiteral("guid"), fileRecord(record));
    emit ChatEvents::instance().historyChanged();
    emit ChatEvents::instance().messageReceived(record);
}
