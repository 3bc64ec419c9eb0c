/*
 * Keeps one service in the AppContext state, made on the first current() call if none was
 * installed; install() destroys the previous one, so references to it must not be kept.
 */
#include "BackgroundService.h"

#include "DesktopBackgroundService.h"
#include "shell/AppContext.h"

namespace {
struct BackgroundServiceState {
    std::unique_ptr<BackgroundService> service;
};
} // namespace

BackgroundService &BackgroundService::current() {
    auto &state = AppContext::get<BackgroundServiceState>();
    if (!state.service)
        state.service = std::make_unique<DesktopBackgroundService>();
    return *state.service;
}

void BackgroundService::install(std::unique_ptr<BackgroundService> service) {
    AppContext::get<BackgroundServiceState>().service = std::move(service);
}
