/*
 * Holds the one definition of lcToolkit, which the header only declares.
 */
#include "ToolkitLog.h"

Q_LOGGING_CATEGORY(lcToolkit, "kidlark")
