#pragma once

#include "ApiGuard.h"

#include "toolkit/MiLayout.h"

#include <QTimer>
#include <QVariant>

class MiImage;
class MiText;

// The base of every screen: one screen wide and high, with the title bar, the back box and
// the loading label. Created once; init() runs at every opening, onDispose() after closing.
class BaseActivity : public MiLayout {
    Q_OBJECT
public:
    explicit BaseActivity(int bgColor = Palette::Page, bool showTitle = true, bool showBack = true);

    // The parameter of the current opening; null when opened without one.
    QVariant param;

    // Called by Global::openActivity at every opening. Overrides call the base too, so that
    // every open screen counts as open.
    virtual void init();
    // Marks the screen closed, takes it off the display, then runs onDispose().
    void finish();
    bool opened() const { return _opened; }
    // Whom an answer to a request of this opening is for: it is dropped once the screen has
    // been opened again or closed.
    ApiGuard openingGuard() { return m_openings.current(this); }

    void setTitle(const QString &text);
    QString title() const;
    // Shows "加载中..." in the title bar; it hides itself after ShellTimings::loadingLabelMs.
    void showLoading();
    void hideLoading();

    // For tests and screens that place things against the title bar's parts.
    MiUI *titleLayout() const { return _titleLayout; }
    MiUI *backBox() const { return m_backBox; }
    MiText *titleText() const { return m_title; }
    MiText *loadingText() const { return m_loading; }
    bool loadingTimerActive() const { return m_loadingTimer.isActive(); }

protected:
    // After the screen has left the display: stop timers, drop native fields.
    virtual void onDispose() {}
    // The back box's tap; the base closes the screen.
    virtual void backClick(MiEvent &event);

    MiUI *_titleLayout = nullptr;
    bool _opened = false;

private:
    MiText *m_title = nullptr;
    MiUI *m_backBox = nullptr;
    MiImage *m_backIcon = nullptr;
    MiText *m_loading = nullptr;
    QTimer m_loadingTimer;
    ApiGeneration m_openings;
};
