#pragma once

#include "protocol/ChatCodes.h"
#include "protocol/Result.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace protocol {

// One command of a chat client, read from the parameter list of its command line. Only what
// passes here reaches the chat server's routing and storage: the list is outside input.
struct ChatRequest {
    // A chat client's guid is a short token; anything longer is not one.
    static constexpr qsizetype kMaxGuidChars = 64;
    // Message ids one acknowledgement may carry.
    static constexpr qsizetype kMaxAcknowledged = 20000;

    chat::Command command = chat::CommandLogIn;

    // Log-in: the account (never empty) and the name it claims; token when a fourth element
    // carries one.
    QString account;
    QString claimedName;
    QString token;

    // Message. group is 0 (or below) for one-to-one; guid is empty when the client sends none.
    int type = 1;
    QString content;
    QString receivers;
    qint64 group = 0;
    QString groupName;
    QString groupType;
    QString guid;

    // Acknowledgement: the MsgIds, each above 0.
    QList<qint64> msgIds;

    // maxContent caps a message's text: a line is compressed, so its text may inflate far
    // beyond the line.
    static Result<ChatRequest> fromParams(const QVariantList &params, qsizetype maxContent);
    // The parameter list a client sends for this request.
    QVariantList toParams() const;
};

} // namespace protocol
