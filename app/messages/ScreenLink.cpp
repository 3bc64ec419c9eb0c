#include "ScreenLink.h"

#include "chat/ChatActivity.h"
#include "shell/Global.h"

#include <optional>
#include <typeindex>

namespace {

// The screens tab pages may open, by class name. A screen joins this table when it is built.
std::optional<std::type_index> screenClass(const QString &screen) {
    if (screen == QLatin1String("ChatActivity"))
        return std::type_index(typeid(ChatActivity));
    return std::nullopt;
}

} // namespace

bool ScreenLink::known(const QString &screen) {
    return screenClass(screen).has_value();
}

void ScreenLink::open(const ScreenLink &link) {
    const auto cla = screenClass(link.screen);
    if (!cla)
        return;
    Global::openActivity(*cla, link.hasParam ? QVariant(link.param) : QVariant());
}
