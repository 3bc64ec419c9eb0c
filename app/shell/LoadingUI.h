#pragma once

#include "toolkit/MiUI.h"

#include <QPointer>
#include <QTimer>

class MiText;
class QLabel;

// The message overlay: one dark rounded box near the bottom of the screen with one white
// text. A new message replaces the one shown. Only Global uses it.
class LoadingUI : public MiUI {
    Q_OBJECT
public:
    LoadingUI();

    // On top of everything; with autoClose it hides itself after ShellTimings::msgAutoCloseMs.
    void show(const QString &text, bool autoClose = true);
    void hide();

    MiText *label() const { return m_text; }
    // Messages shown so far, each replacing the one before.
    quint64 shownCount() const { return m_shown; }
    bool autoClosePending() const { return m_autoClose.isActive(); }

    // A native view (Global::curNativeView) covers the display list, this overlay included:
    // while one shows, a still copy of the overlay stands above it. Called when either changes.
    void keepAboveNativeView();
    // The copy while it shows, else null.
    QLabel *nativeCopy() const;

private:
    QImage picture() const;

    MiText *m_text = nullptr;
    QTimer m_autoClose;
    quint64 m_shown = 0;
    QPointer<QLabel> m_copy;
};
