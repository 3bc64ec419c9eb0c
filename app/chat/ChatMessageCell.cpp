/*
 * Builds one chat message as a name line, a bubble whose content depends on the message type, and
 * a status label beside it. setMsg creates the content, lets layoutBubble size the bubble around
 * it at x 0, and then shifts bubble and caption to their side of the screen. It adds new content
 * items on each call and removes none, so it is meant to run once per cell. setCellGuid,
 * setSending and setFailed come after it, since they rely on the image, the side and the bubble
 * position it has set.
 */
#include "ChatMessageCell.h"

#include "ChatImage.h"
#include "FaceManager.h"
#include "FaceUI.h"

#include "albums/ClassPhotoBrowserParam.h"
#include "net/ChatMessageType.h"
#include "net/ChatSocket.h"
#include "shell/Debug.h"
#include "shell/Global.h"
#include "shell/ScreenLink.h"

#include "toolkit/MiText.h"

namespace {
constexpr double kMargin = 0.03;    // of the width, from the screen's edges
constexpr double kPadding = 0.025;  // of the width, inside the bubble
constexpr double kMaxBubble = 0.7;  // of the width
constexpr double kNameSize = 0.03;  // of the width
constexpr double kTextSize = 0.042; // of the width
constexpr double kFace = 0.1;       // of the width
constexpr double kGap = 0.006;      // of the height, under the name line
constexpr double kBottom = 0.018;   // of the height, under the bubble
} // namespace

ChatMessageCell::ChatMessageCell() : MiUI(1, 0.1) {
    _name = addText(QString(), kNameSize, Palette::TextLight);
    _bubble = addUI(0.1, 0.05, OtherFill, OtherBorder, 1, 0.02);
    _sending = addText(QStringLiteral("发送中..."), 0.028, Palette::TextLight);
    _sending->setVisible(false);
}

void ChatMessageCell::setMsg(const QString &sender, const QString &msg, bool isMy, int type,
                             const std::optional<QByteArray> &bytes) {
    m_msg = msg;
    m_isMy = isMy;
    m_type = type;
    _name->setText(isMy ? QStringLiteral("我") : sender);
    // Must precede layoutBubble, which places the bubble under the name line by its y and height.
    _name->setY(Global::calH(0.008));
    _bubble->setBorder(isMy ? OwnBorder : OtherBorder, 1, Global::calW(0.02));
    _bubble->setBackground(isMy ? OwnFill : OtherFill);

    const qreal pad = Global::calW(kPadding);
    switch (type) {
    case ChatMessageType::Emoticon: {
        bool ok = false;
        const int id = msg.toInt(&ok);
        // Text that is no number, or a number outside the table, gives no face; the bubble then
        // keeps the size of an emoticon but stays empty.
        _face = ok ? FaceManager::getCla(id) : nullptr;
        const qreal side = Global::calW(kFace);
        if (_face) {
            FaceManager::scale(_face, kFace);
            _bubble->addChild(_face);
            _face->setPos(pad, pad);
            _face->play();
        }
        layoutBubble(side, side);
        break;
    }
    case ChatMessageType::Picture:
    case ChatMessageType::AlbumShare: {
        _image = _bubble->addChild(new ChatImage());
        // Pictures get half the usual padding. layoutBubble adds two pads to what it is given, so
        // passing the width less one pad makes the bubble one pad wider than the picture, half a
        // pad on each side.
        _image->setPos(pad / 2, pad / 2);
        // Bytes count for a picture message alone and win over msg; an album share shows the cover
        // address parsed from its text.
        if (type == ChatMessageType::Picture && bytes)
            _image->upload(*bytes);
        else
            _image->load(type == ChatMessageType::Picture ? msg : AlbumShare::parse(msg).cover);
        layoutBubble(_image->width() - pad, _image->height() - pad);
        if (type == ChatMessageType::AlbumShare) {
            _caption = addText(QStringLiteral("好友相册分享"), kNameSize, Palette::TextMid);
            // Centred under the bubble while that is still at x 0; the shift at the end moves both
            // by the same amount.
            _caption->setPos(_bubble->x() + (_bubble->width() - _caption->width()) / 2,
                             _bubble->y() + _bubble->height() + Global::calH(0.004));
            // Replaces the height set by layoutBubble, which does not know of the caption below
            // the bubble.
            setSize(width(), _caption->y() + _caption->height() + Global::calH(kBottom));
            _image->setButtonMode(true);
            _image->clickFunc = [this](MiEvent &) { openAlbum(); };
        }
        break;
    }
    // Text messages come here, and so does an unknown type, which shows its raw content.
    default: {
        _text = _bubble->addText(msg, kTextSize, isMy ? Palette::White : Palette::Text);
        const qreal maxText = Global::calW(kMaxBubble) - 2 * pad;
        // Short text keeps its natural width, so the bubble fits it. Longer text wraps at 0.7 - 2
        // * 0.025 = 0.65 of the screen width; setWidth takes that as a share, hence the division.
        if (_text->width() > maxText) {
            _text->setWordWrap(true);
            _text->setWidth(maxText / Global::stageWidth());
        }
        // The text starts 0.8 pad down. The height passed on is 0.4 pad less than the text's, and
        // two pads are added, which leaves 0.8 pad below as well.
        _text->setPos(pad, pad * 0.8);
        const QSizeF extent = _text->textExtent();
        layoutBubble(extent.width(), extent.height() - pad * 0.4);
        break;
    }
    }
    // Own messages sit at the right edge.
    const qreal margin = Global::calW(kMargin);
    const qreal w = Global::stageWidth();
    _name->setX(isMy ? w - margin - _name->width() : margin);
    // The distance from where the bubble is to where it belongs, kept as a difference so that the
    // caption can follow it.
    const qreal dx = (isMy ? w - margin - _bubble->width() : margin) - _bubble->x();
    _bubble->setX(_bubble->x() + dx);
    if (_caption)
        _caption->setX(_caption->x() + dx);
    // Placed even while hidden, at the left of the bubble and level with its bottom edge, so
    // setSending has just to switch visibility.
    _sending->setPos(_bubble->x() - _sending->width() - Global::calW(0.015),
                     _bubble->y() + _bubble->height() - _sending->height());
    update();
}

void ChatMessageCell::layoutBubble(qreal contentW, qreal contentH) {
    const qreal pad = Global::calW(kPadding);
    _bubble->setSize(contentW + 2 * pad, contentH + 2 * pad);
    _bubble->setPos(0, _name->y() + _name->height() + Global::calH(kGap));
    _bubble->update();
    setSize(Global::stageWidth(), _bubble->y() + _bubble->height() + Global::calH(kBottom));
}

void ChatMessageCell::setCellGuid(const ChatConversation &conversation, const QString &guid) {
    m_guid = guid;
    if (_image)
        _image->setConversation(conversation, guid);
}

void ChatMessageCell::setSending(bool sending) {
    _sending->setVisible(sending && m_isMy && !m_failed);
}

bool ChatMessageCell::isSending() const {
    return _sending->isVisible() && !m_failed;
}

void ChatMessageCell::setFailed() {
    if (!m_isMy)
        return;
    // The label stays visible after a failure, so this flag is what makes isSending answer false.
    m_failed = true;
    _sending->setText(QStringLiteral("发送失败"));
    _sending->setColor(Palette::Accent);
    // The new text may have another width; x is worked out again to keep the same gap to the
    // bubble.
    _sending->setPos(_bubble->x() - _sending->width() - Global::calW(0.015), _sending->y());
    _sending->setVisible(true);
}

void ChatMessageCell::openAlbum() {
    Debug::out(QStringLiteral("链接至相册"));
    // Named, not included: the album browser opens once it is registered.
    ScreenLink::open(ScreenLink::to(ClassPhotoBrowserParam::fromShare(AlbumShare::parse(m_msg))));
}
