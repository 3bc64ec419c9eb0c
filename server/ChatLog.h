#pragma once

#include <QLoggingCategory>

// Log of the chat server and the AMF gateway; never carries a token or message text.
Q_DECLARE_LOGGING_CATEGORY(lcChatServer)
