#include "ChatCommand.h"

#include "ChatEvents.h"
#include "ChatSocket.h"
#include "SocketAliveManager.h"

#include "shell/DataManager.h"
#include "shell/Debug.h"
#include "shell/Session.h"

#include "protocol/Amf3.h"
#include "protocol/Amf3JsonBuilder.h"

#include <cmath>
#include <optional>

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

namespace {

// What the processor reads of a server object, alike from the frame read in place and from
// its QVariant form: a number converts from text as QVariant converts it, a record becomes
// the JSON object QJsonObject::fromVariantMap makes of it.
QVariant field(const QVariant &object, const char *name) {
    return object.toMap().value(QLatin1String(name));
}
protocol::Amf3Value field(const protocol::Amf3Value &object, const char *name) {
    return object[name];
}

double number(const QVariant &v) {
    return v.toDouble();
}
double number(const protocol::Amf3Value &v) {
    return v.isNumber() ? v.toDouble() : v.toVariant().toDouble();
}

bool isText(const QVariant &v) {
    return v.metaType().id() == QMetaType::QString;
}
bool isText(const protocol::Amf3Value &v) {
    return v.isString();
}

// Whether the value reads as this text (QVariant::toString, so byte arrays count too).
bool reads(const QVariant &v, const QString &text) {
    return v.toString() == text;
}
bool reads(const protocol::Amf3Value &v, const QString &text) {
    if (v.isString())
        return v.toString() == text;
    return v.kind() == protocol::amf3::ByteArray && QString::fromUtf8(v.utf8()) == text;
}

bool isRecord(const QVariant &v) {
    return v.metaType().id() == QMetaType::QVariantMap;
}
bool isRecord(const protocol::Amf3Value &v) {
    return v.isMap();
}

template <typename F> void forEachItem(const QVariant &list, F &&f) {
    for (const QVariant &item : list.toList())
        f(item);
}
template <typename F> void forEachItem(const protocol::Amf3Value &list, F &&f) {
    if (!list.isList())
        return;
    for (qsizetype i = 0; i < list.size(); ++i)
        f(list.at(i));
}

// Records of one frame, converted with one builder so that repeated texts convert once.
struct Records {
    QJsonObject operator()(const QVariant &record) {
        return QJsonObject::fromVariantMap(record.toMap());
    }
    QJsonObject operator()(const protocol::Amf3Value &record) {
        if (!json)
            json.emplace(*record.document());
        return json->object(record.index());
    }
    std::optional<protocol::Amf3JsonBuilder> json;
};

qsizetype recordCount(const QVariant &body) {
    return body.metaType().id() == QMetaType::QVariantList ? body.toList().size()
                                                           : qsizetype(body.isValid());
}
qsizetype recordCount(const protocol::Amf3Value &body) {
    return body.isList() ? body.size() : qsizetype(body.isValid());
}

} // namespace

template <typename Value> void ChatCommand::handle(const Value &object) {
    const Value body = field(object, "Body");
    const double code = number(field(object, "ActionCode"));
    // What came, not what it says: messages are private.
    Debug::out(QStringLiteral("[SOCKET]:"), field(object, "CommandName").toString(), code,
               QStringLiteral("%1 records").arg(recordCount(body)));
    Records records;
    if (code > 0) {
        // Whole small codes only: 1.5 is no code this client knows.
        const int actionCode = code < 1000 && code == std::floor(code) ? int(code) : 0;
        if (actionCode == chat::ActionStored || actionCode == chat::ActionRefused) {
            forEachItem(body, [actionCode](const Value &guid) {
                if (isText(guid))
                    ChatSocket::answered(guid.toString(), actionCode == chat::ActionStored);
            });
            return;
        }
        if (actionCode != chat::ActionMessageList)
            return;
        QList<QJsonObject> filed;
        forEachItem(body, [&](const Value &record) {
            if (isRecord(record))
                filed.append(records(record));
        });
        receive(filed);
        return;
    }
    if (!reads(field(object, "CommandName"), COMMAND_MESSAGE) || !isRecord(body))
        return;
    receive({records(body)});
}

void ChatCommand::processServerCMD(const QVariant &cmd) {
    handle(cmd);
}

void ChatCommand::processServerFrame(const protocol::Amf3Value &frame) {
    // Objects are read in place; anything else (a dictionary, a text) is so rare that its
    // QVariant form is read instead, which keeps the two forms alike in every case.
    if (frame.kind() == protocol::amf3::Object ||
        (frame.kind() == protocol::amf3::Array && frame.isMap()))
        handle(frame);
    else
        handle(frame.toVariant());
}
