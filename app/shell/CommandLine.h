#pragma once

#include "AppContext.h"

#include <QString>
#include <QStringList>

// The desktop command line: --size WxH (window size, default 540x960), --profile DIR (folder of
// the local store and the credential store, so that two windows can be two users),
// --config FILE (INI overriding the build settings; else the KIDLARK_CONFIG variable),
// --debug (the debug output, off otherwise unless QT_LOGGING_RULES turns it on) and
// --splash-ms N (how long the splash shows, 3000 by default).
class CommandLine {
public:
    struct Result {
        AppContext::Options options;
        bool ok = true;
        bool helpShown = false; // --help: print usage and stop without an error
        QString error;          // what was wrong, when !ok
        QString usage;
        bool debug = false;
        int splashMs = 3000;
    };

    // arguments[0] is the program name, as in QCoreApplication::arguments().
    static Result parse(const QStringList &arguments);
};
