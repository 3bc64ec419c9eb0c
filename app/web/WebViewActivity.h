#pragma once

#include "WebViewParam.h"
#include "shell/BaseActivity.h"

#include <QMetaObject>
#include <QRect>
#include <QUrl>

class MiText;

// A web page of the platform in the native web view, which covers the screen under the title
// bar. Only http and https addresses are loaded; anything else, a page that fails and a build
// without a web engine show a plain text in the view's place instead.
class WebViewActivity : public BaseActivity {
    Q_OBJECT
public:
    static inline const QString BadAddressText = QStringLiteral("网页地址无效，无法打开");
    static inline const QString LoadFailedText = QStringLiteral("网页加载失败，请返回后重试");
    static inline const QString NoEngineText = QStringLiteral("本设备无法显示网页");

    WebViewActivity();

    void init() override;

    // The view's rectangle in the stage's viewport: the full width, from the title bar's
    // bottom edge to the bottom of the screen (40 px lower on iPhone-6-class devices).
    static QRect viewRect();

    // The text shown instead of a page; hidden while a page shows.
    MiText *statusText() const { return _status; }
    // The address of this opening, as loaded (empty when nothing was loaded).
    const QUrl &url() const { return m_url; }

protected:
    void onDispose() override;

private:
    void showStatus(const QString &text);
    void detachView();
    void disconnectHost();
    void onLoadFinished(bool ok);

    MiText *_status = nullptr;
    QUrl m_url;
    QMetaObject::Connection m_started;
    QMetaObject::Connection m_finished;
};
