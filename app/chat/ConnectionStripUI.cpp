/*
 * A label strip that follows the chat connection: it takes its first visibility from ChatSocket
 * and later ones from ChatEvents.
 */
#include "ConnectionStripUI.h"

#include "net/ChatEvents.h"
#include "net/ChatSocket.h"

#include "toolkit/MiText.h"

namespace {
constexpr int kBackground = 0xFDEBD0;
constexpr int kTextColour = 0x8A5A2B;
} // namespace

ConnectionStripUI::ConnectionStripUI(QGraphicsItem *parent)
    : MiUI(1, Height, kBackground, -1, 1, 0, 1, parent) {
    m_label = addText(Text, 0.035, kTextColour);
    m_label->setHorizontalCenter();
    m_label->setVerticalCenter();
    setName(QStringLiteral("connectionStrip"));
    // The signal reports changes, so a strip made while the connection is already down has to ask.
    setVisible(ChatSocket::isDown());
    connect(&ChatEvents::instance(), &ChatEvents::connectionChanged, this,
            [this](bool down) { setVisible(down); });
}
