/*
 * The context is requested once, at construction, so a factory installed later does not affect an
 * existing wrapper.
 */
#include "CallJava.h"

CallJava::CallJava() : m_context(CallJavaContext::create(ExtensionId, QString())) {}

void CallJava::startService(bool on) {
    if (m_context)
        m_context->call(QStringLiteral("service"), on);
}

void CallJava::setMsg(const QString &msg) {
    if (m_context)
        m_context->call(QStringLiteral("send"), msg);
}
