#pragma once

#include "WebViewHost.h"

// Where the build has no web engine: nothing can be shown, and the screen says so.
class PlainWebViewHost : public WebViewHost {
    Q_OBJECT
public:
    bool available() const override { return false; }
    void attach(QWidget *, const QRect &) override {}
    void detach() override {}
    bool attached() const override { return false; }
    void load(const QUrl &) override {}
    QWidget *view() const override { return nullptr; }
};
