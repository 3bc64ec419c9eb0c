#pragma once

#include "WebViewHost.h"

#include <QList>
#include <QPointer>
#include <QWidget>

// Test double: keeps what it was asked to load and where it was placed; the test says when a
// page has loaded (finish). Its view is a plain widget, so that hiding it can be seen.
class RecordingWebViewHost : public WebViewHost {
    Q_OBJECT
public:
    explicit RecordingWebViewHost(bool available = true) : m_available(available) {}
    ~RecordingWebViewHost() override { delete m_view.data(); }

    bool available() const override { return m_available; }
    void attach(QWidget *surface, const QRect &rect) override {
        attachments.append(rect);
        if (!m_view)
            m_view = new QWidget(surface);
        m_view->setGeometry(rect);
        m_view->setVisible(true);
        m_attached = true;
    }
    void detach() override {
        if (m_view)
            m_view->setVisible(false);
        m_attached = false;
    }
    bool attached() const override { return m_attached; }
    void load(const QUrl &url) override {
        loads.append(url);
        emit loadStarted();
    }
    QWidget *view() const override { return m_attached ? m_view : nullptr; }

    void finish(bool ok) { emit loadFinished(ok); }

    QList<QUrl> loads;
    QList<QRect> attachments;

private:
    bool m_available;
    bool m_attached = false;
    QPointer<QWidget> m_view;
};
