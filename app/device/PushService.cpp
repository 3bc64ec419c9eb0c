/*
 * Holds one service per application object, made on demand. Installing another destroys the old
 * one with its signal connections, so listeners must connect after the install.
 */
#include "PushService.h"

#include "DesktopPushService.h"
#include "shell/AppContext.h"

namespace {
struct PushServiceState {
    std::unique_ptr<PushService> service;
};
} // namespace

PushService &PushService::current() {
    auto &state = AppContext::get<PushServiceState>();
    if (!state.service)
        state.service = std::make_unique<DesktopPushService>();
    return *state.service;
}

void PushService::install(std::unique_ptr<PushService> service) {
    AppContext::get<PushServiceState>().service = std::move(service);
}
