/*
 * Keeps contexts as a stack linked through one global pointer, and puts off creating the network
 * manager and choosing the font until first use.
 */
#include "ToolkitContext.h"

#include <QFont>
#include <QFontDatabase>
#include <QNetworkAccessManager>

namespace {
ToolkitContext *g_current = nullptr;
}

ToolkitContext::ToolkitContext(int stageWidth, int stageHeight, bool iphone) {
    m_metrics.stageWidth = stageWidth;
    m_metrics.stageHeight = stageHeight;
    m_metrics.iphone = iphone;
    m_elapsed.start();
    m_previous = g_current;
    g_current = this;
}

ToolkitContext::~ToolkitContext() {
    // Restores unconditionally, so contexts must be destroyed newest first.
    g_current = m_previous;
}

ToolkitContext *ToolkitContext::current() {
    return g_current;
}

ToolkitContext &ToolkitContext::require() {
    if (!g_current)
        qFatal("toolkit used without a ToolkitContext");
    return *g_current;
}

QNetworkAccessManager *ToolkitContext::network() {
    // Later calls return this same object, which the context owns and deletes.
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    return m_network.get();
}

QString ToolkitContext::fontFamily() const {
    if (m_metrics.iphone)
        return QStringLiteral("Heiti SC");
    // The family search runs once and its non-empty result is kept; the iphone flag is read on
    // every call.
    if (m_fontFamily.isEmpty()) {
        const QString cjk = QStringLiteral("WenQuanYi Micro Hei");
        m_fontFamily = QFontDatabase::families().contains(cjk) ? cjk : QFont().family();
    }
    return m_fontFamily;
}
