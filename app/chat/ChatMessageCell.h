#pragma once

#include "ChatConversation.h"

#include "toolkit/MiUI.h"

#include <QByteArray>
#include <QString>
#include <optional>

class ChatImage;
class FaceUI;
class MiText;

// One message of the chat: the sender's name and a bubble under it, to the right in orange
// tones for own messages, to the left in white for others'. An own message still on its way
// to the server says "发送中..." beside its bubble.
class ChatMessageCell : public MiUI {
    Q_OBJECT
public:
    static constexpr int OwnBorder = 0xF06D4F;
    static constexpr int OwnFill = 0xF89679;
    static constexpr int OtherBorder = 0xCCCCCC;
    static constexpr int OtherFill = 0xFFFFFF;

    ChatMessageCell();

    // type: 1 text, 2 emoticon number, 3 picture (msg is its address, or bytes to upload),
    // 4 album share ("cover|album id|class id|title").
    void setMsg(const QString &sender, const QString &msg, bool isMy, int type,
                const std::optional<QByteArray> &bytes = std::nullopt);
    // The stored record of an own message: lets its picture address the message.
    void setCellGuid(const ChatConversation &conversation, const QString &guid);
    void setSending(bool sending);
    bool isSending() const;
    // The server did not take the message: "发送失败" where "发送中..." was.
    void setFailed();
    bool isFailed() const { return m_failed; }

    QString guid() const { return m_guid; }
    int type() const { return m_type; }
    bool isMy() const { return m_isMy; }
    QString content() const { return m_msg; }
    MiText *nameText() const { return _name; }
    MiUI *bubble() const { return _bubble; }
    MiText *text() const { return _text; }
    FaceUI *face() const { return _face; }
    ChatImage *image() const { return _image; }
    MiText *caption() const { return _caption; }
    MiText *sendingText() const { return _sending; }

private:
    void layoutBubble(qreal contentW, qreal contentH);
    void openAlbum();

    QString m_msg;
    QString m_guid;
    int m_type = 0;
    bool m_isMy = false;
    bool m_failed = false;
    MiText *_name = nullptr;
    MiUI *_bubble = nullptr;
    MiText *_text = nullptr;
    FaceUI *_face = nullptr;
    ChatImage *_image = nullptr;
    MiText *_caption = nullptr;
    MiText *_sending = nullptr;
};
