/*
 * Keeps one description per application object and creates the desktop's on first use. Installing
 * destroys the previous one, so references from current() must not be kept across it; installing
 * null brings the desktop's back.
 */
#include "OSDescription.h"

#include "DesktopOSDescription.h"
#include "shell/AppContext.h"

namespace {
struct OSDescriptionState {
    std::unique_ptr<OSDescription> description;
};
} // namespace

const OSDescription &OSDescription::current() {
    auto &state = AppContext::get<OSDescriptionState>();
    if (!state.description)
        state.description = std::make_unique<DesktopOSDescription>();
    return *state.description;
}

void OSDescription::install(std::unique_ptr<OSDescription> description) {
    AppContext::get<OSDescriptionState>().description = std::move(description);
}
