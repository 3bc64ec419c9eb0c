/*
 * Shows a chat picture from an address, or uploads a new one and then sends its message. The
 * upload's state lives in a Pending shared by the cell and the answer's callback, so the callback
 * can finish the job without the cell. setConversation may come after upload has begun and then
 * updates that shared state too. On success the picture goes into the cache, the stored record
 * gets its address and the message is sent; after that the cell itself is updated, if it still
 * exists.
 */
#include "ChatImage.h"

#include "ChatActivity.h"

#include "net/ChatMessageType.h"
#include "net/api/UploadApi.h"
#include "shell/DataManager.h"
#include "shell/Debug.h"
#include "shell/Global.h"

#include "toolkit/MiImage.h"
#include "toolkit/MiLoaderImage.h"
#include "toolkit/MiText.h"
#include "toolkit/ToolkitContext.h"

#include <QImage>
#include <QPointer>

namespace {
constexpr double kW = 0.3;
constexpr double kH = 0.3;
} // namespace

// Outlives the cell: what the upload's answer needs to store and send the message.
struct ChatImage::Pending {
    // Conversation and guid can still change while the upload runs; the answer uses the values
    // that are here when it arrives.
    ChatConversation conversation;
    QString guid;
    QByteArray bytes;
    QString account; // who chose the picture
    bool uploading = true;
};

namespace {
QString loginAccount() {
    return Global::v_loginUser().value(QStringLiteral("user")).toString();
}
} // namespace

ChatImage::ChatImage(QGraphicsItem *parent) : MiUI(kW, kH, -1, -1, 1, 0, 1, parent) {
    _loader = addChild(new MiLoaderImage(kW, kH, QString(), MiImage::FitWidth));
    _status = addText(QString(), 0.03, Palette::White);
    _status->setVisible(false);
}

void ChatImage::setConversation(const ChatConversation &conversation, const QString &id) {
    // A groupId of 0 marks a one-to-one chat, the same convention as in the updateChatMsg call
    // below.
    groupId = conversation.isGroup ? conversation.fid : 0;
    username = conversation.username;
    guid = id;
    m_conversation = conversation;
    // The chat cell starts the upload in setMsg and learns the guid later, in setCellGuid. Without
    // this copy the pending upload would keep an empty guid and its message would not be sent.
    if (m_pending) {
        m_pending->conversation = conversation;
        m_pending->guid = id;
    }
}

bool ChatImage::isUploading() const {
    return m_pending && m_pending->uploading;
}

void ChatImage::load(const QString &url) {
    _status->setVisible(false);
    _loader->load(url);
}

void ChatImage::upload(const QByteArray &bytes) {
    _loader->load(QString()); // the default picture until the address is known
    auto pending = std::make_shared<Pending>();
    pending->bytes = bytes;
    pending->conversation = m_conversation;
    pending->guid = guid;
    pending->account = loginAccount();
    // The cell and the callback share this object: the cell to pass on a late guid and to answer
    // isUploading, the callback to keep the data alive.
    m_pending = pending;
    showStatus(QStringLiteral("0%"));
    // The upload outlives this cell: its answer addresses the message whatever is shown by then.
    const QPointer<ChatImage> self(this);
    UploadApi::uploadImage(
        ApiGuard::unowned(), bytes,
        [self, pending](const ApiAnswer<QString> &answer) {
            // Cleared first, so that isUploading is already false for whoever receives
            // uploadEnded.
            pending->uploading = false;
            const QString address = answer.value();
            if (answer.ok()) {
                // The picture is here already; no need to fetch it back.
                const QImage picture = QImage::fromData(pending->bytes);
                // Bytes that Qt cannot decode give a null image, which is kept out of the cache;
                // the address is stored and sent all the same.
                if (!picture.isNull())
                    ToolkitContext::require().pictureCache().insert(address, picture);
                const ChatConversation &c = pending->conversation;
                // After a logout the record and the connection belong to someone else now.
                if (!pending->guid.isEmpty() && pending->account == loginAccount()) {
                    DataManager::updateChatMsg(c.isGroup ? c.fid : 0, c.username, pending->guid,
                                               address);
                    if (ChatActivity *chat = ChatActivity::getInstance())
                        chat->sendMsgOnly(address, ChatMessageType::Picture, c, pending->guid);
                }
            } else {
                Debug::out(QStringLiteral("chat picture upload failed"));
            }
            // Storing and sending are done by now; what follows touches the cell, which may have
            // been deleted during the upload.
            if (!self)
                return;
            if (answer.ok())
                self->load(address);
            else
                self->showStatus(QStringLiteral("上传失败"));
            emit self->uploadEnded(answer.ok());
        },
        [self](int percent) {
            if (self)
                self->showStatus(QString::number(percent) + QLatin1Char('%'));
        });
}

void ChatImage::showStatus(const QString &text) {
    _status->setText(text);
    // The last character picks the colour: "40%" is progress and gets the middle text tone, the
    // failure text gets the accent.
    _status->setColor(text.endsWith(QLatin1Char('%')) ? Palette::TextMid : Palette::Accent);
    // Centred after the text is set, because the position depends on the new text's width.
    _status->setHorizontalCenter();
    _status->setToParentBottom(0.01);
    _status->setVisible(true);
}
