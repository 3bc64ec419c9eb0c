#pragma once

#include "ChatConversation.h"

#include "net/ChatMessageType.h"
#include "shell/BaseActivity.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <optional>

class ChatMessageCell;
class ChatSelectBox;
class ConnectionStripUI;
class MiButton;
class MiScrollView;
class MiTextInput;

// One conversation, one-to-one or group: its recent history as bubbles, the send bar and the
// emoticon / picture box. Every outgoing chat message leaves through here, album shares
// chosen elsewhere included. Reachable while closed through getInstance().
//
// Opened with {title, isGroup, username} for a one-to-one chat or
// {title, isGroup: true, fid, type, realname} for a group.
class ChatActivity : public BaseActivity {
    Q_OBJECT
public:
    static constexpr double ScrollHeight = 0.84;
    static constexpr double ScrollHeightWithBox = 0.44;
    static constexpr double BarHeight = 0.08;

    ChatActivity();
    static ChatActivity *getInstance();

    void init() override;

    // Shows and stores an own message and, unless bytes (a picture to upload) are given,
    // sends it. Returns the stored record's guid.
    QString sendMsg(const QString &msg, int type = ChatMessageType::Text,
                    const std::optional<QByteArray> &bytes = std::nullopt);
    // Sends command 2 to the open conversation without showing or storing anything.
    void sendMsgOnly(const QString &msg, int type = ChatMessageType::Text);
    // The same, to the given conversation, for the stored own record guid.
    void sendMsgOnly(const QString &msg, int type, const ChatConversation &to, const QString &guid);
    // One album share to several friends: one stored record each, one command for all.
    void sendPhotoMsg(const QString &msg, const QStringList &receivers,
                      const QStringList &receiverNames);
    // A received record: shown when it belongs to the conversation of the last opening.
    void updateMsg(QJsonObject record);
    // The own message's command has been written to the chat server.
    void markSent(const QString &guid);

    // An own record of the conversation, as the history stores it.
    static QJsonObject ownRecord(int type, const QString &msg, const ChatConversation &c);

    // One bubble as the screen shows a stored or received record.
    struct Bubble {
        QString sender;
        QString content;
        bool isMy = false;
        int type = 1;
        QString guid; // own messages: the stored record's, for the "sending" state
        bool operator==(const Bubble &) const = default;
    };
    static Bubble bubbleOf(const QJsonObject &record);
    // The bubbles of a conversation's history, oldest first.
    static QList<Bubble> bubbles(const QJsonArray &history);

    void showSelectBox(int type);
    void hideSelectBox();

    const ChatConversation &conversation() const { return m_conversation; }
    MiScrollView *scrollView() const { return _scrollView; }
    MiUI *sendBar() const { return _sendBar; }
    MiTextInput *input() const { return _input; }
    MiButton *sendButton() const { return _sendBtn; }
    MiUI *addButton() const { return _addBtn; }
    MiUI *faceButton() const { return _faceBtn; }
    ChatSelectBox *selectBox() const { return _selectBox; }
    ConnectionStripUI *connectionStrip() const { return _strip; }
    QList<ChatMessageCell *> cells() const;

protected:
    void onDispose() override;

private:
    ChatMessageCell *addCell(const QString &sender, const QString &msg, bool isMy, int type,
                             const std::optional<QByteArray> &bytes = std::nullopt);
    void track(ChatMessageCell *cell, const QString &guid);
    void sendTyped();
    void updateSendBar();
    void loadMembers();
    void placeBar(bool withBox);

    ChatConversation m_conversation;
    MiScrollView *_scrollView = nullptr;
    MiUI *_sendBar = nullptr;
    MiUI *_faceBtn = nullptr;
    MiUI *_inputBox = nullptr;
    MiTextInput *_input = nullptr;
    MiButton *_sendBtn = nullptr;
    MiUI *_addBtn = nullptr;
    ChatSelectBox *_selectBox = nullptr;
    ConnectionStripUI *_strip = nullptr;
    QList<QPointer<ChatMessageCell>> m_cells;
    QHash<QString, QPointer<ChatMessageCell>> m_byGuid;
};
