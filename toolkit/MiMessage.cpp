#include "MiMessage.h"

#include "Stage.h"
#include "ToolkitContext.h"
#include "ToolkitLog.h"

namespace {
// Held as a child of the stage, so it goes with the stage and each test's stage starts
// without one.
class MessageHook : public QObject {
public:
    static constexpr const char *Name = "MiMessageHook";
    MessageHook(MiMessage::Func f, QObject *parent) : QObject(parent), func(std::move(f)) {
        setObjectName(QLatin1String(Name));
    }
    MiMessage::Func func;
};

// Found by name: the hook has no meta object of its own to be told apart by.
MessageHook *hookOf(Stage *stage) {
    if (!stage)
        return nullptr;
    return dynamic_cast<MessageHook *>(
        stage->findChild<QObject *>(QLatin1String(MessageHook::Name), Qt::FindDirectChildrenOnly));
}
} // namespace

void MiMessage::install(Func func) {
    ToolkitContext *ctx = ToolkitContext::current();
    Stage *stage = ctx ? ctx->stage() : nullptr;
    if (!stage)
        return;
    delete hookOf(stage);
    if (func)
        new MessageHook(std::move(func), stage);
}

void MiMessage::show(const QString &text) {
    ToolkitContext *ctx = ToolkitContext::current();
    MessageHook *hook = hookOf(ctx ? ctx->stage() : nullptr);
    if (hook && hook->func)
        hook->func(text);
    else
        qCDebug(lcToolkit).noquote() << "message:" << text;
}
