/*
 * Runs one conversation on a screen object that is reused for each opening. init() rebuilds the
 * bubbles from the stored history, sendMsg() shows, stores and sends an own message, and
 * updateMsg() adds what others write. Own messages are followed by the guid of their stored
 * record: m_byGuid leads from it to the bubble, so that later events from ChatEvents can change
 * its sending or failed state. The send bar and the select box are laid out below the messages by
 * placeBar().
 */
#include "ChatActivity.h"

#include "ChatImage.h"
#include "ChatMessageCell.h"
#include "ChatSelectBox.h"
#include "ConnectionStripUI.h"
#include "FaceUI.h"
#include "shell/Styles.h"

#include "net/ChatEvents.h"
#include "net/ChatMessageType.h"
#include "net/ChatSocket.h"
#include "net/api/SocialApi.h"
#include "shell/CommonFunc.h"
#include "shell/DataManager.h"
#include "shell/Global.h"
#include "shell/JsonFields.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiImage.h"
#include "toolkit/MiScrollView.h"
#include "toolkit/MiTextInput.h"

#include <QGraphicsScene>
#include <QJsonArray>
#include <QLineEdit>

namespace {
constexpr double kBoxHeight = 0.4;
constexpr double kIcon = 0.075;
const QString kMe = QStringLiteral("我");

MiUI *iconButton(MiUI *bar, const QString &name, const QString &drawable, double w) {
    MiUI *button = Styles::iconZone(bar, w, ChatActivity::BarHeight, drawable, kIcon, kIcon);
    button->setName(name);
    return button;
}
} // namespace

ChatActivity::ChatActivity() {
    _scrollView = addChild(new MiScrollView(1, ScrollHeight));
    _scrollView->setLocationY(Metrics::TitleBarHeight);
    // A press on the messages puts the box away.
    _scrollView->addEvent(MiEvent::MouseDown, this, [this](MiEvent &) {
        // Without this test each press on the messages would lay the screen out again.
        if (_selectBox->isVisible())
            hideSelectBox();
    });

    _sendBar = addUI(1, BarHeight, 0xF7F7F7, Palette::Border);
    _faceBtn =
        iconButton(_sendBar, QStringLiteral("face"), QStringLiteral("drawable_chat_face"), 0.13);
    // The number picks what the box shows: the face button passes 1, the plus button 2.
    _faceBtn->clickFunc = [this](MiEvent &) { showSelectBox(1); };

    _inputBox = _sendBar->addUI(0.62, 0.056, Palette::White, Palette::Border, 1, 0.01);
    _inputBox->setLocationX(0.13);
    _inputBox->setVerticalCenter();
    _input = _inputBox->addTextInput(QString(), 0.042, Palette::Text);
    _input->changeSize(0.6, 0.05);
    _input->setLocationX(0.01);
    _input->setVerticalCenter();
    // textChanged also fires when the code sets the text, so clearing the input after a send
    // brings the plus button back without a further call.
    connect(_input->lineEdit(), &QLineEdit::textChanged, this, [this] { updateSendBar(); });
    connect(_input->lineEdit(), &QLineEdit::returnPressed, this, [this] { sendTyped(); });

    _sendBtn = _sendBar->addChild(
        new MiButton(QStringLiteral("发送"), 0.19, 0.056, Palette::Accent, -1, 1, 0.01));
    _sendBtn->setName(QStringLiteral("send"));
    _sendBtn->setLocationX(0.78);
    _sendBtn->setVerticalCenter();
    _sendBtn->clickFunc = [this](MiEvent &) { sendTyped(); };

    _addBtn = iconButton(_sendBar, QStringLiteral("add"), QStringLiteral("drawable_chat_add"), 0.2);
    // The same place as the send button; updateSendBar() shows exactly one of the two.
    _addBtn->setLocationX(0.78);
    _addBtn->clickFunc = [this](MiEvent &) { showSelectBox(2); };

    // Added after the scroll view and at the same height, so it lies over the top of the messages.
    _strip = addChild(new ConnectionStripUI());
    _strip->setLocationY(Metrics::TitleBarHeight);
    _selectBox = addChild(new ChatSelectBox());
    _selectBox->faceClick = [this](int position) {
        // Emoticons are numbered from 1 in the message: the one at position 0 is sent as "1".
        sendMsg(QString::number(position + 1), ChatMessageType::Emoticon);
    };
    // A picture has no text yet; passing its bytes makes sendMsg() hold the command back.
    _selectBox->imgClick = [this](const QImage &, const QByteArray &bytes) {
        sendMsg(QString(), ChatMessageType::Picture, bytes);
    };
    _selectBox->setVisible(false);
    // Both calls use the children made above, so they have to come after them.
    placeBar(false);
    updateSendBar();

    // Connected once for the object's life and not in init(), where each opening would add another
    // set of handlers. The handlers therefore also run while the screen is closed.
    ChatEvents &events = ChatEvents::instance();
    connect(&events, &ChatEvents::messageReceived, this,
            [this](const QJsonObject &record) { updateMsg(record); });
    connect(&events, &ChatEvents::messageSent, this, &ChatActivity::markSent);
    connect(&events, &ChatEvents::messageRefused, this, [this](const QString &guid) {
        // The lookup gives null for a message of another conversation and for a bubble that has
        // been deleted, and the event is then ignored.
        if (ChatMessageCell *cell = m_byGuid.value(guid))
            cell->setFailed();
    });
}

ChatActivity *ChatActivity::getInstance() {
    return Global::activity<ChatActivity>();
}

void ChatActivity::init() {
    BaseActivity::init();
    m_conversation = ChatConversation::fromParam(param);
    setTitle(m_conversation.title);
    hideSelectBox();
    _input->setText(QString());
    // The bubbles and both indexes of the last conversation go together, so no old guid leads into
    // the new one.
    _scrollView->clear();
    m_cells.clear();
    m_byGuid.clear();

    // Group histories are kept by fid, one-to-one histories by username.
    const QJsonArray history = m_conversation.isGroup
                                   ? DataManager::getChatMessageGroup(m_conversation.fid)
                                   : DataManager::getChatMessageUser(m_conversation.username);
    for (const Bubble &bubble : bubbles(history)) {
        ChatMessageCell *cell = addCell(bubble.sender, bubble.content, bubble.isMy, bubble.type);
        if (bubble.isMy)
            track(cell, bubble.guid);
    }
    _scrollView->setToBottom();

    if (m_conversation.isGroup)
        loadMembers();
}

void ChatActivity::onDispose() {
    hideSelectBox();
    // The next opening rebuilds the cells; until then nothing needs to move.
    for (ChatMessageCell *cell : cells())
        if (FaceUI *face = cell->face())
            face->pause();
    // An item that is not in a scene has none to ask, hence the test.
    if (QGraphicsScene *s = _input->scene())
        s->clearFocus();
}

// The QPointers turn null when a bubble is deleted, so callers get only bubbles that still exist.
QList<ChatMessageCell *> ChatActivity::cells() const {
    QList<ChatMessageCell *> list;
    for (const QPointer<ChatMessageCell> &cell : m_cells)
        if (cell)
            list << cell.data();
    return list;
}

// Does not scroll: callers do that themselves, which lets init() add a whole history and scroll
// once.
ChatMessageCell *ChatActivity::addCell(const QString &sender, const QString &msg, bool isMy,
                                       int type, const std::optional<QByteArray> &bytes) {
    auto *cell = new ChatMessageCell();
    cell->setMsg(sender, msg, isMy, type, bytes);
    _scrollView->add(cell);
    m_cells << cell;
    return cell;
}

// Ties an own bubble to its stored record and sets its first state. Without a guid the bubble
// still learns its conversation, but no later event can reach it.
void ChatActivity::track(ChatMessageCell *cell, const QString &guid) {
    cell->setCellGuid(m_conversation, guid);
    if (guid.isEmpty())
        return;
    m_byGuid.insert(guid, cell);
    ChatImage *image = cell->image();
    // A message counts as being sent while its command waits in ChatSocket or while its picture is
    // still uploading.
    cell->setSending(ChatSocket::isPending(guid) || (image && image->isUploading()));
    if (image && image->isUploading()) {
        QPointer<ChatMessageCell> guarded(cell);
        // A failed upload ends the sending state. After a good one the state lasts only if the
        // command is already pending at this moment, and markSent() ends it later.
        connect(image, &ChatImage::uploadEnded, cell, [guarded, guid](bool ok) {
            if (guarded)
                guarded->setSending(ok && ChatSocket::isPending(guid));
        });
    }
}

void ChatActivity::markSent(const QString &guid) {
    if (ChatMessageCell *cell = m_byGuid.value(guid))
        cell->setSending(false);
}

// The Return key gets here with an empty input too, when the send button is hidden.
void ChatActivity::sendTyped() {
    const QString text = _input->text();
    if (text.isEmpty())
        return;
    sendMsg(text);
}

// Takes the conversation as an argument so that sendPhotoMsg() can build records for friends other
// than the one on screen. The guid is not part of it: the DataManager call that stores the record
// returns it.
QJsonObject ChatActivity::ownRecord(int type, const QString &msg, const ChatConversation &c) {
    const QVariantMap &user = Global::v_loginUser();
    QJsonObject record{
        {QStringLiteral("Type"), type},
        {QStringLiteral("Content"), msg},
        {QStringLiteral("SenderCode"), user.value(QStringLiteral("user")).toString()},
        {QStringLiteral("SenderName"), user.value(QStringLiteral("realname")).toString()},
        {QStringLiteral("SendTime"), CommonFunc::nowToUnix()},
        {QStringLiteral("IsMy"), true},
    };
    if (c.isGroup) {
        record.insert(QStringLiteral("Group"), c.fid);
        record.insert(QStringLiteral("GroupName"), c.realname);
        record.insert(QStringLiteral("GroupType"), c.type);
        record.insert(QStringLiteral("ReceiverCode"), QString());
        record.insert(QStringLiteral("ReceiverName"), QString());
    } else {
        record.insert(QStringLiteral("ImageUrl"), QJsonValue::Null);
        record.insert(QStringLiteral("Face"), QJsonValue::Null);
        // Group 0 and empty group texts mark the record as one-to-one.
        record.insert(QStringLiteral("Group"), 0);
        record.insert(QStringLiteral("GroupName"), QString());
        record.insert(QStringLiteral("GroupType"), QString());
        record.insert(QStringLiteral("ReceiverCode"), c.username);
        record.insert(QStringLiteral("ReceiverName"), c.title);
    }
    return record;
}

// The order matters. Storing comes before sending because it yields the guid that goes with the
// command, and track() comes last because it asks ChatSocket whether that guid is pending; asked
// earlier, a text message would not be shown as being sent.
QString ChatActivity::sendMsg(const QString &msg, int type,
                              const std::optional<QByteArray> &bytes) {
    ChatMessageCell *cell = addCell(kMe, msg, true, type, bytes);
    _scrollView->setToBottom();
    if (QGraphicsScene *s = _input->scene())
        s->clearFocus(); // the soft keyboard closes
    _input->lineEdit()->clearFocus();
    _input->setText(QString());

    const QJsonObject record = ownRecord(type, msg, m_conversation);
    const QString guid = m_conversation.isGroup
                             ? DataManager::addChatMessageGroup(m_conversation.fid, record)
                             : DataManager::addChatMessageUser(m_conversation.username, record);
    // Announced after storing, so a listener that reads the history finds the new message in it.
    emit ChatEvents::instance().historyChanged();
    if (!bytes)
        ChatSocket::send(m_conversation.command(type, msg), {guid});
    track(cell, guid);
    return guid;
}

// No guid goes along, so no bubble follows what becomes of this command.
void ChatActivity::sendMsgOnly(const QString &msg, int type) {
    ChatSocket::send(m_conversation.command(type, msg));
}

// The conversation is passed in because the one on screen may have changed since the record was
// stored. An empty guid becomes an empty list, not a list holding an empty text.
void ChatActivity::sendMsgOnly(const QString &msg, int type, const ChatConversation &to,
                               const QString &guid) {
    ChatSocket::send(to.command(type, msg), guid.isEmpty() ? QStringList() : QStringList{guid});
}

// For receivers "a" and "b" this stores two records and sends one command addressed to "a,b" that
// carries both guids.
void ChatActivity::sendPhotoMsg(const QString &msg, const QStringList &receivers,
                                const QStringList &receiverNames) {
    QStringList guids;
    for (qsizetype i = 0; i < receivers.size(); ++i) {
        ChatConversation to;
        to.username = receivers.at(i);
        // value() gives an empty name where the list of names is shorter than the list of
        // receivers.
        to.title = receiverNames.value(i);
        const QJsonObject record = ownRecord(ChatMessageType::AlbumShare, msg, to);
        guids << DataManager::addChatMessageUser(receivers.at(i), record);
    }
    ChatSocket::send({ChatSocket::CommandMessage, ChatMessageType::AlbumShare, msg,
                      receivers.join(QLatin1Char(',')), 0, QString(), QString()},
                     guids);
}

// Works on its own copy of the record, marked as not the user's own before the bubble is made from
// it. No guid is tracked, since only own messages have a sending state.
void ChatActivity::updateMsg(QJsonObject record) {
    record.insert(QStringLiteral("IsMy"), false);
    if (!m_conversation.holds(record))
        return;
    const Bubble bubble = bubbleOf(record);
    addCell(bubble.sender, bubble.content, false, bubble.type);
    _scrollView->setToBottom();
}

// A record without IsMy counts as someone else's, and the guid is read for own messages only.
ChatActivity::Bubble ChatActivity::bubbleOf(const QJsonObject &record) {
    Bubble b;
    b.sender = JsonFields::text(record, "SenderName");
    b.content = JsonFields::text(record, "Content");
    b.isMy = record.value(QLatin1String("IsMy")).toBool();
    b.type = JsonFields::integer(record, "Type");
    if (b.isMy)
        b.guid = JsonFields::text(record, "guid");
    return b;
}

QList<ChatActivity::Bubble> ChatActivity::bubbles(const QJsonArray &history) {
    QList<Bubble> list;
    list.reserve(history.size());
    for (const QJsonValue &value : history)
        list.append(bubbleOf(value.toObject()));
    return list;
}

void ChatActivity::loadMembers() {
    // Copied for the answer, which may come when another conversation is open; the members are
    // still filed under the group they were asked for. The request is tied to the object and not
    // to one opening.
    const int fid = m_conversation.fid;
    SocialApi::getClubCon1(fid, m_conversation.type)
        .send(this, [fid](const ApiAnswer<ApiList<GroupMember>> &answer) {
            // A refused request keeps the list held before.
            if (answer.ok())
                DataManager::groupData().insert(ChatConversation::memberKey(fid), answer->json);
        });
}

void ChatActivity::updateSendBar() {
    const bool typed = !_input->isEmpty();
    _sendBtn->setVisible(typed);
    _addBtn->setVisible(!typed);
}

// With the box the messages shrink from 0.84 to 0.44, which frees 0.40 below the bar. Each y is
// taken from the item above it, so the scroll view, the bar and the box must be placed in this
// order.
void ChatActivity::placeBar(bool withBox) {
    const qreal scrollH = Global::calH(withBox ? ScrollHeightWithBox : ScrollHeight);
    _scrollView->setSize(Global::stageWidth(), scrollH);
    _scrollView->update();
    _scrollView->resetHeight();
    _sendBar->setY(_scrollView->y() + scrollH);
    _selectBox->setY(_sendBar->y() + _sendBar->height());
}

void ChatActivity::showSelectBox(int type) {
    _selectBox->setVisible(true);
    _selectBox->init(type);
    placeBar(true);
    // The view has just become shorter, so the newest messages would otherwise be out of sight.
    _scrollView->setToBottom();
}

void ChatActivity::hideSelectBox() {
    // Read before the box is hidden. init() and onDispose() also call this with the box closed,
    // and the messages then stay where the user had scrolled them.
    const bool wasShown = _selectBox->isVisible();
    _selectBox->setVisible(false);
    placeBar(false);
    if (wasShown)
        _scrollView->setToBottom();
}
