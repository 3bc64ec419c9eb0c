/*
 * Keeps at most one web view, reused while the surface stays the same, and reports its page's
 * loading through the host's signals. attach must come before load, because it creates the view.
 * detach hides the view and blanks its page but keeps both for the next attach. The profile is
 * made once and shared by successive views.
 */
#include "WebEngineViewHost.h"

#include "shell/Debug.h"

#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <unistd.h>

WebEngineViewHost::WebEngineViewHost() {
    prepareProcess();
}

WebEngineViewHost::~WebEngineViewHost() {
    // Pages go before their profile.
    delete m_view.data();
    delete m_profile;
}

void WebEngineViewHost::prepareProcess() {
    // A value already set in the environment is left alone.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void WebEngineViewHost::ensureView(QWidget *surface) {
    // m_view turns null by itself when its surface is destroyed, so a new view is then built; a
    // different surface also replaces the old view.
    if (m_view && m_view->parentWidget() == surface)
        return;
    delete m_view.data();
    if (!m_profile)
        m_profile = new QWebEngineProfile(); // no storage name: off the record
    m_view = new QWebEngineView(surface);
    // The page is the view's child and goes with it, which lets the destructor delete the view
    // first and the profile after.
    auto *page = new QWebEnginePage(m_profile, m_view);
    m_view->setPage(page);
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        // The blank page a detach leaves behind concerns nobody.
        if (!m_attached)
            return;
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            emit loadStarted();
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
        case QWebEngineLoadingInfo::LoadStoppedStatus: // left for another address
            emit loadFinished(true);
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            Debug::out(QStringLiteral("web page failed"), info.url().toString(),
                       info.errorString());
            emit loadFinished(false);
            break;
        }
    });
}

void WebEngineViewHost::attach(QWidget *surface, const QRect &rect) {
    if (!surface)
        return;
    ensureView(surface);
    m_view->setGeometry(rect);
    m_view->show();
    // Brings the view above sibling widgets on the surface.
    m_view->raise();
    m_attached = true;
}

void WebEngineViewHost::detach() {
    // Cleared before the blank page is set, so that its loading signals are dropped by the check
    // in ensureView.
    m_attached = false;
    if (!m_view)
        return;
    m_view->hide();
    // The next page must not flash the last one.
    m_view->page()->setUrl(QUrl(QStringLiteral("about:blank")));
}

bool WebEngineViewHost::attached() const {
    // The flag alone is not enough: the view may have been destroyed along with its surface.
    return m_attached && m_view;
}

void WebEngineViewHost::load(const QUrl &url) {
    // Before the first attach there is no view, and the address is dropped rather than remembered.
    if (m_view)
        m_view->load(url);
}

QWidget *WebEngineViewHost::view() const {
    return attached() ? m_view.data() : nullptr;
}
