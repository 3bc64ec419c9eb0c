#pragma once

#include "ChatConversation.h"

#include "toolkit/MiUI.h"

#include <QByteArray>
#include <QString>
#include <memory>

class MiLoaderImage;
class MiText;

// The picture of a chat cell. An own new picture is uploaded first; when the upload answers,
// the stored record gets the address and the picture message goes out, addressed to the
// conversation the picture was chosen in, even if another one is open by then or this cell
// is gone.
class ChatImage : public MiUI {
    Q_OBJECT
public:
    explicit ChatImage(QGraphicsItem *parent = nullptr);

    // Keys of the stored own record (set through the cell once it is stored).
    int groupId = 0;
    QString username;
    QString guid;
    // Where the picture was chosen; its message is addressed from here.
    void setConversation(const ChatConversation &conversation, const QString &guid);

    // Shows the default picture and uploads the bytes unchanged.
    void upload(const QByteArray &bytes);
    void load(const QString &url);

    bool isUploading() const;
    MiLoaderImage *loader() const { return _loader; }
    MiText *statusText() const { return _status; }

signals:
    // The upload answered; ok when the picture was stored and its message sent.
    void uploadEnded(bool ok);

private:
    struct Pending;
    void showStatus(const QString &text);

    MiLoaderImage *_loader = nullptr;
    MiText *_status = nullptr;
    ChatConversation m_conversation;
    std::shared_ptr<Pending> m_pending;
};
