#pragma once

#include <QLoggingCategory>

// The server's log; SMS codes go here instead of to a phone.
Q_DECLARE_LOGGING_CATEGORY(lcServer)
