#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

// One context of a native extension: named functions called with one argument. Only the
// Android build has the extension; elsewhere create() yields nothing.
class CallJavaContext {
public:
    virtual ~CallJavaContext() = default;
    virtual void call(const QString &function, const QVariant &argument) = 0;

    using Factory = std::function<std::unique_ptr<CallJavaContext>(const QString &extensionId,
                                                                   const QString &contextType)>;
    // A context of the extension, or null when the platform lacks it.
    static std::unique_ptr<CallJavaContext> create(const QString &extensionId,
                                                   const QString &contextType);
    // The platform's way of making contexts, for the application object (tests, Android).
    // An empty factory: no extension.
    static void installFactory(Factory factory);
};
