/*
 * Turns a posted AMF packet into an AMF answer. handle decodes the packet, passes each message to
 * call in turn and packs the Outcome as one reply message, so answers keep the order of the calls.
 * call unpacks both arguments through decodeList, takes the action from the first body text and
 * hands the rest to registerToken, which stores through m_registry. A call that cannot be
 * understood becomes a fault record, while one that is understood but refused is an ordinary
 * result whose Success is false.
 */
#include "AmfGateway.h"

#include "ChatLog.h"

#include "protocol/Amf3.h"
#include "protocol/AmfPacket.h"
#include "protocol/Zlib.h"

#include <optional>

namespace {

const QString kSay = QStringLiteral(".Say");

QVariantMap resultRecord(bool success, int code, const QString &message) {
    return {
        {QStringLiteral("Success"), success},
        {QStringLiteral("Code"), code},
        {QStringLiteral("Message"), message},
        {QStringLiteral("Body"), QVariant::fromValue(nullptr)},
    };
}

QVariantMap faultRecord(const QString &code, const QString &description) {
    return {
        {QStringLiteral("code"), code},
        {QStringLiteral("description"), description},
        {QStringLiteral("level"), QStringLiteral("error")},
    };
}

// One argument of Say: zlib(AMF3 list of Base64 texts) -> the texts.
std::optional<QStringList> decodeList(const QVariant &blob, QString &error) {
    // The checks peel one layer at a time: byte array, zlib, AMF3, list, text, Base64. The first
    // failure fills error and ends the work, so a caller gets the whole list or nothing.
    if (blob.metaType().id() != QMetaType::QByteArray) {
        error = QStringLiteral("argument is not a byte array");
        return std::nullopt;
    }
    const auto inflated = protocol::zlib::inflate(blob.toByteArray(), AmfGateway::kMaxListBytes);
    if (!inflated) {
        error = inflated.error();
        return std::nullopt;
    }
    const auto value = protocol::amf3::decode(*inflated);
    if (!value) {
        error = value.error();
        return std::nullopt;
    }
    if (value->metaType().id() != QMetaType::QVariantList) {
        error = QStringLiteral("argument is not a list");
        return std::nullopt;
    }
    QStringList out;
    for (const QVariant &item : value->toList()) {
        if (item.metaType().id() != QMetaType::QString) {
            error = QStringLiteral("list element is not text");
            return std::nullopt;
        }
        // Without the abort option Qt skips characters that are not Base64 and would return
        // altered text instead of a failure. An empty element is valid and gives an empty text.
        const auto decoded = QByteArray::fromBase64Encoding(
            item.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            error = QStringLiteral("list element is not Base64");
            return std::nullopt;
        }
        out.append(QString::fromUtf8(*decoded));
    }
    return out;
}

} // namespace

AmfGateway::AmfGateway(QSqlDatabase db) : m_registry(std::move(db)) {}

QByteArray AmfGateway::handle(const QByteArray &body) {
    const auto request = protocol::decodeAmfPacket(body);
    if (!request) {
        qCWarning(lcChatServer) << "AMF gateway: undecodable request:" << request.error();
        return {};
    }
    protocol::AmfPacket answer;
    answer.version = 3;
    for (const protocol::AmfMessage &m : request->messages) {
        // The suffix on the caller's responseUri tells it how the call ended: "/1" is answered at
        // "/1/onResult", or at "/1/onStatus" for a fault.
        const Outcome outcome = call(m.targetUri, m.body);
        answer.messages.append({m.responseUri + (outcome.fault ? QStringLiteral("/onStatus")
                                                               : QStringLiteral("/onResult")),
                                QStringLiteral("null"), outcome.value});
    }
    return protocol::encodeAmfPacket(answer);
}

AmfGateway::Outcome AmfGateway::call(const QString &target, const QVariant &arguments) {
    if (target != kService + kSay) {
        qCWarning(lcChatServer).noquote() << "AMF gateway: unknown target" << target;
        return {true, faultRecord(QStringLiteral("Server.ResourceUnavailable"),
                                  QStringLiteral("unknown service or method"))};
    }
    const QVariantList args = arguments.toList();
    // toList can also convert other types, such as a string list, so the type is tested as well as
    // the size. Arguments after the second are ignored.
    if (arguments.metaType().id() != QMetaType::QVariantList || args.size() < 2) {
        return {true, faultRecord(QStringLiteral("Server.Processing"),
                                  QStringLiteral("Say takes a header list and a body list"))};
    }
    QString error;
    const std::optional<QStringList> headers = decodeList(args[0], error);
    // The body is decoded only after the headers succeed, so error keeps the message of the first
    // failure. The header texts must decode but are not used further. The body must not be empty,
    // because its first element is the action.
    const std::optional<QStringList> list = headers ? decodeList(args[1], error) : std::nullopt;
    if (!list || list->isEmpty()) {
        qCWarning(lcChatServer).noquote() << "AMF gateway: bad call:" << error;
        return {true, faultRecord(QStringLiteral("Server.Processing"),
                                  QStringLiteral("undecodable call: ") + error)};
    }
    const QString action = list->first();
    // mid(1) drops the action, so the parameters count from 0: {"1", "tok", "11,12", "A,B"}
    // reaches registerToken as {"tok", "11,12", "A,B"}.
    if (action == QLatin1String("1"))
        return registerToken(list->mid(1));
    qCWarning(lcChatServer).noquote() << "AMF gateway: unknown action" << action;
    return {false, resultRecord(false, 404, QStringLiteral("unknown action"))};
}

AmfGateway::Outcome AmfGateway::registerToken(const QStringList &params) {
    // token, card numbers joined by ",", the children's names in the same order.
    const QString token = params.value(0).trimmed();
    // value() gives an empty text for an index that is not there, so an empty parameter list ends
    // here too.
    if (token.isEmpty())
        return {false, resultRecord(false, 1, QStringLiteral("no device token"))};
    // Empty parts are kept so that numbers and names stay aligned by position: "11,,13" with
    // "A,B,C" pairs 13 with C, whereas skipping the gap would pair it with B.
    const QStringList numbers = params.value(1).split(QLatin1Char(','), Qt::KeepEmptyParts);
    const QStringList names = params.value(2).split(QLatin1Char(','), Qt::KeepEmptyParts);
    QList<DeviceRegistry::Card> cards;
    for (int i = 0; i < numbers.size(); ++i) {
        const QString number = numbers[i].trimmed();
        // A blank number drops its name too. A number without a matching name is kept with an
        // empty one.
        if (!number.isEmpty())
            cards.append({number, names.value(i).trimmed()});
    }
    // A token without any card numbers still goes to the registry, with an empty card list.
    if (!m_registry.registerToken(token, cards))
        return {false, resultRecord(false, 500, QStringLiteral("could not store the token"))};
    qCInfo(lcChatServer) << "AMF gateway: device token registered for" << cards.size() << "cards";
    return {false, resultRecord(true, 0, QString())};
}
