/*
 * Looks the timings up in AppContext on each call and returns a reference.
 */
#include "ShellTimings.h"

#include "AppContext.h"

ShellTimings &ShellTimings::current() {
    return AppContext::get<ShellTimings>();
}
