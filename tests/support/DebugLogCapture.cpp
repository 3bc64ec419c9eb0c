/*
 * Diverts one logging category into a list through a message handler and a category filter. Qt
 * takes both as plain functions, so their state is in file-level variables that all instances
 * share, and two captures must not overlap.
 */
#include "DebugLogCapture.h"

#include <QLoggingCategory>
#include <QtGlobal>

namespace {

QStringList g_lines;
QByteArray g_category;
QtMessageHandler g_previousHandler = nullptr;
QLoggingCategory::CategoryFilter g_previousFilter = nullptr;

// The earlier filter runs first, so that its choice stands for other categories and is overridden
// for the captured one.
void enableCaptured(QLoggingCategory *category) {
    if (g_previousFilter)
        g_previousFilter(category);
    if (g_category == category->categoryName()) {
        category->setEnabled(QtDebugMsg, true);
        category->setEnabled(QtInfoMsg, true);
    }
}

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (context.category && g_category == context.category)
        g_lines.append(message);
    else if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

DebugLogCapture::DebugLogCapture(const char *category) {
    g_lines.clear();
    g_category = category;
    g_previousHandler = qInstallMessageHandler(collect);
    // Qt applies a new filter to the existing categories at once, so g_category is set before.
    g_previousFilter = QLoggingCategory::installFilter(enableCaptured);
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
