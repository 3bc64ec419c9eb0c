/*
 * Runs the handler kept in the AppContext state or, when none is set, ends the event loop with
 * exit code 0.
 */
#include "AppExit.h"

#include "shell/AppContext.h"

#include <QCoreApplication>

namespace {
struct AppExitState {
    std::function<void()> handler;
};
} // namespace

void AppExit::quit() {
    auto &state = AppContext::get<AppExitState>();
    if (state.handler)
        state.handler();
    else
        QCoreApplication::exit(0);
}

void AppExit::setHandler(std::function<void()> handler) {
    AppContext::get<AppExitState>().handler = std::move(handler);
}
