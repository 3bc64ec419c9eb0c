/*
 * Makes extension contexts through a replaceable factory; a missing factory and one that returns
 * null end alike, with a debug line and a null result that the caller must test.
 */
#include "CallJavaContext.h"

#include "shell/AppContext.h"
#include "shell/Debug.h"

namespace {
struct CallJavaContextState {
    CallJavaContext::Factory factory;
};
} // namespace

std::unique_ptr<CallJavaContext> CallJavaContext::create(const QString &extensionId,
                                                         const QString &contextType) {
    auto &state = AppContext::get<CallJavaContextState>();
    std::unique_ptr<CallJavaContext> context;
    if (state.factory)
        context = state.factory(extensionId, contextType);
    if (!context)
        Debug::out(QStringLiteral("extension not available"), extensionId);
    return context;
}

// Contexts already made stay with their owners; only later create() calls use this factory.
void CallJavaContext::installFactory(Factory factory) {
    AppContext::get<CallJavaContextState>().factory = std::move(factory);
}
