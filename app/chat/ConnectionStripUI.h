#pragma once

#include "toolkit/MiUI.h"

class MiText;

// A thin strip under the title bar of the messages tab and the open chat, shown while the
// chat connection is lost and the keeper tries again ("网络连接已断开，正在重连…"), gone once
// the log-in has been sent on a new connection. It lies over the page's top edge.
class ConnectionStripUI : public MiUI {
    Q_OBJECT
public:
    static constexpr double Height = 0.045;
    static inline const QString Text = QStringLiteral("网络连接已断开，正在重连…");

    explicit ConnectionStripUI(QGraphicsItem *parent = nullptr);
    MiText *label() const { return m_label; }

private:
    MiText *m_label = nullptr;
};
