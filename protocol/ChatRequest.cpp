/*
 * Turns the parameter list of a chat command into a ChatRequest and back. The first element picks
 * the parser for log-in, message or acknowledgement, and each parser fills only its own fields,
 * leaving the others at their defaults. Elements are checked by their exact QVariant type, never
 * converted from another kind, and a required field that fails the check refuses the whole
 * command.
 */
#include "ChatRequest.h"

#include <QMetaType>

#include <cmath>
#include <optional>

namespace protocol {

namespace {

// Clients encode whole numbers as AMF3 integers, larger ones as doubles; text that merely
// looks like a number is not a number here.
std::optional<qint64> wholeNumber(const QVariant &v) {
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Double: {
        const double d = v.toDouble();
        // The bound lies just below 2^53, so each whole double inside it is exact and fits a
        // qint64. 42.0 gives 42; 42.5, NaN and infinity give nothing.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return qint64(d);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> text(const QVariant &v) {
    // toString() would also turn a number into text, so the type is checked first.
    if (v.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

using R = Result<ChatRequest>;

R logIn(const QVariantList &params) {
    ChatRequest r;
    r.command = chat::CommandLogIn;
    // The size is tested before the element is read, so a short list ends in the error below.
    const std::optional<QString> account = params.size() >= 2 ? text(params[1]) : std::nullopt;
    if (!account || account->isEmpty())
        return R::failure(QStringLiteral("log-in without an account name"));
    r.account = *account;
    // Name and token are optional: a missing one, or one that is not text, becomes empty without
    // refusing the log-in.
    r.claimedName = params.size() >= 3 ? text(params[2]).value_or(QString()) : QString();
    r.token = params.size() >= 4 ? text(params[3]).value_or(QString()) : QString();
    return r;
}

R message(const QVariantList &params, qsizetype maxContent) {
    // 2, Type, Content, receivers, group id[, group name, group type[, guid]].
    if (params.size() < 5)
        return R::failure(QStringLiteral("message with too few fields"));
    ChatRequest r;
    r.command = chat::CommandMessage;
    const std::optional<qint64> type = wholeNumber(params[1]);
    const std::optional<QString> content = text(params[2]);
    const std::optional<QString> receivers = text(params[3]);
    const std::optional<qint64> group = wholeNumber(params[4]);
    // Type must be 1 to 4, while group may be any whole number, including 0 and below.
    if (!type || *type < 1 || *type > 4 || !content || !receivers || !group)
        return R::failure(QStringLiteral("message with malformed fields"));
    // The size counts UTF-16 units, not bytes.
    if (content->size() > maxContent)
        return R::failure(QStringLiteral("message text too long"));
    r.type = int(*type);
    r.content = *content;
    r.receivers = *receivers;
    r.group = *group;
    // Group name and group type fall back to empty when absent or not text. The guid below is
    // stricter: once an eighth element is there, it must be text of at most 64 units, though it
    // may be empty.
    r.groupName = params.size() > 5 ? text(params[5]).value_or(QString()) : QString();
    r.groupType = params.size() > 6 ? text(params[6]).value_or(QString()) : QString();
    if (params.size() > 7) {
        const std::optional<QString> guid = text(params[7]);
        if (!guid || guid->size() > ChatRequest::kMaxGuidChars)
            return R::failure(QStringLiteral("message with a malformed guid"));
        r.guid = *guid;
    }
    return r;
}

R acknowledge(const QVariantList &params) {
    // The limit is checked before memory is reserved. The subtraction leaves out the command code,
    // which fromParams has already found in the list; a list with nothing after it gives a request
    // without ids.
    if (params.size() - 1 > ChatRequest::kMaxAcknowledged)
        return R::failure(QStringLiteral("acknowledgement of too many messages"));
    ChatRequest r;
    r.command = chat::CommandAcknowledge;
    r.msgIds.reserve(params.size() - 1);
    for (qsizetype i = 1; i < params.size(); ++i) {
        const std::optional<qint64> id = wholeNumber(params[i]);
        // One bad id refuses the whole acknowledgement, so no partial list of ids gets out.
        if (!id || *id <= 0)
            return R::failure(QStringLiteral("acknowledgement with a malformed message id"));
        r.msgIds.append(*id);
    }
    return r;
}

} // namespace

Result<ChatRequest> ChatRequest::fromParams(const QVariantList &params, qsizetype maxContent) {
    // An empty list or a code that is not a whole number leaves this without a value; it then
    // equals none of the commands and ends as unknown.
    const std::optional<qint64> code = params.isEmpty() ? std::nullopt : wholeNumber(params[0]);
    if (code == chat::CommandLogIn)
        return logIn(params);
    if (code == chat::CommandMessage)
        return message(params, maxContent);
    if (code == chat::CommandAcknowledge)
        return acknowledge(params);
    return R::failure(QStringLiteral("unknown command"));
}

QVariantList ChatRequest::toParams() const {
    switch (command) {
    case chat::CommandLogIn: {
        QVariantList out{int(chat::CommandLogIn), account, claimedName};
        // An empty token is left out, giving the three-element form, which logIn reads back as an
        // empty token. The guid below is treated the same way.
        if (!token.isEmpty())
            out.append(token);
        return out;
    }
    case chat::CommandMessage: {
        QVariantList out{
            int(chat::CommandMessage), type, content, receivers, group, groupName, groupType};
        if (!guid.isEmpty())
            out.append(guid);
        return out;
    }
    case chat::CommandAcknowledge: {
        QVariantList out{int(chat::CommandAcknowledge)};
        for (qint64 id : msgIds)
            out.append(id);
        return out;
    }
    }
    // Reached only when command holds none of the three codes; the empty list is one that
    // fromParams refuses.
    return {};
}

} // namespace protocol
