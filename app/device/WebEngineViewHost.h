#pragma once

#include "WebViewHost.h"

#include <QPointer>

class QWebEngineProfile;
class QWebEngineView;

// The desktop's web view: a QWebEngineView on the stage's viewport, with a profile of its own
// that keeps nothing on disk.
class WebEngineViewHost : public WebViewHost {
    Q_OBJECT
public:
    WebEngineViewHost();
    ~WebEngineViewHost() override;

    // Before the first view: as root the engine's sandbox cannot start, so it is turned off
    // then, and only then. Safe to call more than once.
    static void prepareProcess();

    bool available() const override { return true; }
    void attach(QWidget *surface, const QRect &rect) override;
    void detach() override;
    bool attached() const override;
    void load(const QUrl &url) override;
    QWidget *view() const override;

private:
    void ensureView(QWidget *surface);

    QWebEngineProfile *m_profile = nullptr;
    QPointer<QWebEngineView> m_view;
    bool m_attached = false;
};
