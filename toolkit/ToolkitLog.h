#pragma once

#include <QLoggingCategory>

// The toolkit writes to the application's one category ("kidlark"); the toolkit cannot see
// the shell's declaration, so it holds its own handle on the same name.
Q_DECLARE_LOGGING_CATEGORY(lcToolkit)
