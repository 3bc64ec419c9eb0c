/*
 * Defines the logging category under which the chat server's code logs.
 */
#include "ChatLog.h"

Q_LOGGING_CATEGORY(lcChatServer, "kidlark.server.chat")
