#pragma once

#include <QString>

namespace protocol::chat {

// First element of every command list a client sends.
enum Command : int {
    CommandLogIn = 1,       // 1, account, personal name
    CommandMessage = 2,     // 2, Type, Content, receivers, group id, group name, group type, guid
    CommandAcknowledge = 3, // 3, MsgId, MsgId, ...: the receiver has filed these
};

// ActionCode of a server frame. Clients that know only the list ignore the others.
enum Action : int {
    ActionMessageList = 1, // Body: kept message records, oldest first
    ActionStored = 2,      // Body: guids of the sender's messages now stored
    ActionRefused = 3,     // Body: guids of the sender's messages that were not accepted
};

// CommandName of a frame that carries one message record as its Body.
inline constexpr QLatin1String CommandNameMessage("COMMAND_MESSAGE");

} // namespace protocol::chat
