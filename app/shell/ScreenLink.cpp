/*
 * Opens a link's screen by class name through Global, skipping empty links.
 */
#include "shell/ScreenLink.h"

#include "Global.h"

void ScreenLink::open(const ScreenLink &link) {
    if (link.isEmpty())
        return;
    Global::openActivity(link.screen, link.hasParam ? QVariant(link.param) : QVariant());
}
