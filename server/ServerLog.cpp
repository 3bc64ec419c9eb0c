/*
 * Defines the logging category that the server's messages are filed under.
 */
#include "ServerLog.h"

Q_LOGGING_CATEGORY(lcServer, "kidlark.server")
