/*
 * Shows one web page in the native view reached through WebViewHost, or a line of text when there
 * is no engine, the address is refused or the load fails. init() first undoes what an earlier
 * opening left, then checks the engine and the address, and only after both attaches the view and
 * starts the load. From there the host's signals drive the loading indicator and the failure text,
 * until onDispose() disconnects them and takes the view away.
 */
#include "WebViewActivity.h"

#include "device/WebViewHost.h"
#include "shell/Debug.h"
#include "shell/Global.h"
#include "shell/Metrics.h"
#include "shell/OSCheck.h"
#include "shell/Styles.h"

#include "toolkit/MiText.h"
#include "toolkit/Stage.h"

WebViewActivity::WebViewActivity() {
    _status = Styles::text(this, QString(), Styles::CaptionText);
    _status->setAutoSize(false);
    _status->setWordWrap(true);
    _status->setSize(0.9, 0.2);
    _status->setAlign(Qt::AlignHCenter);
    _status->setHorizontalCenter();
    _status->setLocationY(0.3);
    _status->setVisible(false);
}

QRect WebViewActivity::viewRect() {
    const int top = qRound(Global::calH(Metrics::TitleBarHeight)) +
                    (OSCheck::isiphone6() ? Metrics::StatusBarOffset : 0);
    const int height = Global::stageHeight() - qRound(Global::calH(Metrics::TitleBarHeight));
    return {0, top, Global::stageWidth(), height};
}

void WebViewActivity::init() {
    BaseActivity::init();
    const WebViewParam p = WebViewParam::fromParam(param);
    setTitle(p.title);
    // An opening over an open page starts from nothing.
    disconnectHost();
    // The handlers are already disconnected here, so a signal the host sends while it detaches
    // does not reach this screen.
    detachView();
    hideLoading();
    _status->setVisible(false);
    // Stays empty on both early returns below, so url() tells whether a load was started.
    m_url = QUrl();

    WebViewHost &host = WebViewHost::current();
    if (!host.available()) {
        showStatus(NoEngineText);
        return;
    }
    const QUrl url(p.url, QUrl::StrictMode);
    // The address comes from the server: nothing but a web page is opened from it.
    if (!WebViewHost::isWebAddress(url)) {
        Debug::out(QStringLiteral("web page address refused"), p.url);
        showStatus(BadAddressText);
        return;
    }
    // Connected before load(), so that a signal sent during that call is not missed. A lambda can
    // only be disconnected through its connection handle, which is why both are kept.
    m_started = connect(&host, &WebViewHost::loadStarted, this, [this] { showLoading(); });
    m_finished =
        connect(&host, &WebViewHost::loadFinished, this, [this](bool ok) { onLoadFinished(ok); });
    Stage *stage = Global::stage();
    host.attach(stage ? stage->viewport() : nullptr, viewRect());
    Global::setCurNativeView(host.view());
    m_url = url;
    host.load(url);
}

void WebViewActivity::onLoadFinished(bool ok) {
    hideLoading();
    if (!ok) {
        // Only the view goes; m_url still holds the address that failed.
        detachView();
        showStatus(LoadFailedText);
    }
}

void WebViewActivity::showStatus(const QString &text) {
    _status->setText(text);
    _status->setVisible(true);
}

void WebViewActivity::detachView() {
    Global::setCurNativeView(nullptr);
    WebViewHost::current().detach();
}

void WebViewActivity::disconnectHost() {
    // Disconnecting an empty or already used handle does nothing, so this may run before the first
    // load and twice in a row.
    disconnect(m_started);
    disconnect(m_finished);
}

void WebViewActivity::onDispose() {
    disconnectHost();
    hideLoading();
    detachView();
}
