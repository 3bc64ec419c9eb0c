/*
 * Fetches the shared ChatEvents object from AppContext for emitters and listeners.
 */
#include "ChatEvents.h"

#include "shell/AppContext.h"

ChatEvents &ChatEvents::instance() {
    return AppContext::get<ChatEvents>();
}
