#pragma once

#include <QObject>
#include <QRect>
#include <QUrl>
#include <memory>

class QWidget;

// The native web view of the web page screen: a widget over a rectangle of the stage's
// viewport, drawn above the whole display list. The desktop's is Qt WebEngine where the build
// has it, otherwise a host that cannot show pages; tests may install a recording double.
class WebViewHost : public QObject {
    Q_OBJECT
public:
    ~WebViewHost() override = default;

    // False where no web engine exists: the screen shows its plain text instead.
    virtual bool available() const = 0;
    // Puts the view on surface (the stage's viewport) over rect, in its pixels, and shows it.
    virtual void attach(QWidget *surface, const QRect &rect) = 0;
    // Takes the view off the display at once; it shows nothing until attached again.
    virtual void detach() = 0;
    virtual bool attached() const = 0;
    virtual void load(const QUrl &url) = 0;
    // The native widget while attached, or null.
    virtual QWidget *view() const = 0;

    // The host of the live application object: the installed one, else the desktop's.
    static WebViewHost &current();
    static void install(std::unique_ptr<WebViewHost> host);
    // Only these schemes are loaded: addresses come from the server.
    static bool isWebAddress(const QUrl &url);

signals:
    // The view starts going to a new location.
    void loadStarted();
    // A page has finished loading, or failed to.
    void loadFinished(bool ok);
};
