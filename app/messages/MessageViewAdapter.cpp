/*
 * Fills one list row from the JSON object at its position. The constructor builds the disc and
 * labels once, and setView writes the row's texts and colour into them on each refill. The static
 * text functions pick their source by the row's type: chat rows read the nested obj, the others
 * fixed captions or the row's own fields. setView works out the title before the badge, because
 * the badge may fall back to the title's first character.
 */
#include "MessageViewAdapter.h"

#include "net/ChatMessageType.h"
#include "shell/CommonFunc.h"
#include "toolkit/MiText.h"
#include "toolkit/Palette.h"
#include "toolkit/ToolkitContext.h"

namespace {

// The avatar disc of each row kind: colour and the character on it.
struct Badge {
    int color;
    QString glyph;
};

Badge badgeFor(const QJsonObject &row, const QString &title) {
    const QString type = row.value("type").toString();
    if (type == "cardinfo")
        return {0x4CB050, "卡"};
    if (type == "artic")
        return {0xF5A623, "荐"};
    if (type == "notice" || type == "classnotice")
        return {0x1FAEE8, "通"};
    if (type == "memo")
        return {0x9B6FD0, "记"};
    if (type == "chatgroup")
        return {0x2D9CDB, "群"};
    // Types not listed above, chatuser among them, take the first character of the title, so
    // "Anna" gives "A"; an empty title leaves the disc blank.
    return {Palette::Accent, title.isEmpty() ? QString() : title.left(1)};
}

// Rows are refilled on every redraw of the feed; laying out an unchanged text is wasted.
void showText(MiText *label, const QString &text) {
    if (label->text() != text)
        label->setText(text);
}

QString chatPreview(const QJsonObject &obj, bool group) {
    // Going through QVariant accepts Type as a number or as decimal text: 3 and "3" both select
    // the picture branch.
    const int type = obj.value("Type").toVariant().toInt();
    const QString sender = obj.value("SenderName").toString();
    // Content is an address or a packed share text here, so a placeholder replaces it. In a group,
    // sender "Li" gives "Li:[图片]".
    if (type == ChatMessageType::Picture || type == ChatMessageType::AlbumShare)
        return group ? sender + ":[图片]" : QStringLiteral("[图片]");
    if (type == ChatMessageType::Emoticon)
        return QStringLiteral("[表情]");
    const QString content = obj.value("Content").toString();
    return group ? sender + ":" + content : content;
}

} // namespace

MessageViewAdapter::MessageViewAdapter() : MiViewAdapter(1, 0.1) {
    setBackground(Palette::White);
    auto *line = addUI(1, 0, Palette::Border);
    line->setSize(width(), 1);
    line->update();
    line->setToParentBottom();

    _icon = addChild(new MiUI(0.12, 0, 0x000000));
    _icon->setSize(Mi::calW(0.12), Mi::calW(0.12));
    _icon->setBorder(-1, 1, Mi::calW(0.12));
    _icon->setLocationX(0.04);
    _icon->setVerticalCenter();
    _glyph = _icon->addText("", 0.05, Palette::White);

    _title = addText("", 0.042, Palette::Text);
    _title->setLocation(0.2, 0.018);
    // The second line holds up to 26 wide characters and "...": its font is sized so that
    // they fit between the text column and the row's right margin, and the fixed box clips
    // anything wider (emoji, odd fonts) instead of letting it run out of the row.
    _content = addText("", 0.028, Palette::TextLight);
    _content->setAutoSize(false);
    _content->setSize(0.76, 0.04);
    _content->setLocation(0.2, 0.056);
    _date = addText("", 0.032, Palette::TextLight);
    // With a fixed width the right alignment has a box to work in. It ends at 0.66 + 0.3 = 0.96,
    // the same right edge as the second line's 0.2 + 0.76.
    _date->setAutoSize(false);
    _date->setSize(0.3, 0.04);
    _date->setAlign("right");
    _date->setLocation(0.66, 0.02);
}

QString MessageViewAdapter::cut(const QString &text) {
    if (text.size() <= MaxSecondLine)
        return text;
    // The dots come on top of the limit: 26 UTF-16 units pass unchanged, while 27 become the first
    // 26 plus "...", 29 in all.
    return text.left(MaxSecondLine) + "...";
}

QString MessageViewAdapter::titleLine(const QJsonObject &row) {
    const QString type = row.value("type").toString();
    const QJsonObject obj = row.value("obj").toObject();
    if (type == "cardinfo")
        return QStringLiteral("打卡信息");
    if (type == "artic")
        return QStringLiteral("今日推荐");
    if (type == "notice")
        return QStringLiteral("推送消息");
    // The title names the other person in the chat: the receiver of an own message, the sender of
    // a received one.
    if (type == "chatuser")
        return obj.value(obj.value("IsMy").toBool() ? "ReceiverName" : "SenderName").toString();
    if (type == "chatgroup")
        return obj.value("GroupName").toString();
    return row.value("title").toString();
}

// For artic and notice the row's title appears here, because titleLine shows a fixed caption for
// them.
QString MessageViewAdapter::secondLine(const QJsonObject &row) {
    const QString type = row.value("type").toString();
    QString text;
    if (type == "cardinfo")
        text = QStringLiteral("点击查看打卡记录");
    else if (type == "artic" || type == "notice")
        text = row.value("title").toString();
    else if (type == "chatuser" || type == "chatgroup")
        text = chatPreview(row.value("obj").toObject(), type == "chatgroup");
    else
        text = row.value("content").toString();
    return cut(text);
}

QString MessageViewAdapter::dateText(const QJsonObject &row) {
    if (row.value("type").toString() == "cardinfo")
        return {};
    const QJsonValue dateline = row.value("dateline");
    // The timestamp may arrive as text or as a number, and "1700000000" and 1700000000 give the
    // same date. A missing value counts as 0.
    const qint64 stamp = dateline.isString() ? dateline.toString().toLongLong()
                                             : static_cast<qint64>(dateline.toDouble());
    return CommonFunc::unixToDate(stamp);
}

void MessageViewAdapter::setView(int position) {
    const QJsonObject row = getData().at(position).toObject();
    const QString title = titleLine(row);
    showText(_title, title);
    showText(_content, secondLine(row));
    showText(_date, dateText(row));

    const Badge badge = badgeFor(row, title);
    _icon->setBackground(badge.color);
    showText(_glyph, badge.glyph);
    // Centring follows the text change so that it works with the new glyph's size.
    _glyph->setHorizontalCenter();
    _glyph->setVerticalCenter();
}
