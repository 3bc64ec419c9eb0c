#include "DebugLogCapture.h"

#include <QLoggingCategory>
#include <QtGlobal>

namespace {

QStringList g_lines;
QtMessageHandler g_previousHandler = nullptr;
QLoggingCategory::CategoryFilter g_previousFilter = nullptr;

void enableKidlark(QLoggingCategory *category) {
    if (g_previousFilter)
        g_previousFilter(category);
    if (qstrcmp(category->categoryName(), "kidlark") == 0)
        category->setEnabled(QtDebugMsg, true);
}

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (context.category && qstrcmp(context.category, "kidlark") == 0)
        g_lines.append(message);
    else if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

DebugLogCapture::DebugLogCapture() {
    g_lines.clear();
    g_previousHandler = qInstallMessageHandler(collect);
    g_previousFilter = QLoggingCategory::installFilter(enableKidlark);
}

DebugLogCapture::~DebugLogCapture() {
    QLoggingCategory::installFilter(g_previousFilter);
    qInstallMessageHandler(g_previousHandler);
    g_previousFilter = nullptr;
    g_previousHandler = nullptr;
}

const QStringList &DebugLogCapture::lines() const {
    return g_lines;
}

void DebugLogCapture::clear() {
    g_lines.clear();
}
