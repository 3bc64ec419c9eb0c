#include "MessageFragment.h"

#include "MessageViewAdapter.h"
#include "net/ChatEvents.h"
#include "net/HttpRequest.h"
#include "shell/AppContext.h"
#include "shell/Global.h"
#include "toolkit/MiListView.h"

#include <QPointer>
#include <algorithm>

namespace {

struct FeedState {
    QPointer<MessageFragment> instance;
};

qint64 stamp(const QJsonValue &value) {
    if (value.isString())
        return value.toString().trimmed().toLongLong();
    return static_cast<qint64>(value.toDouble());
}

void addChatRows(QJsonArray &rows, const DataManager::Conversations &conversations,
                 const QString &type) {
    for (auto it = conversations.cbegin(); it != conversations.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        const QJsonObject last = it.value().last().toObject();
        rows.append(QJsonObject{{"type", type},
                                {"title", ""},
                                {"dateline", stamp(last.value("SendTime"))},
                                {"id", 0},
                                {"obj", last}});
    }
}

} // namespace

MessageFragment::MessageFragment() {
    AppContext::get<FeedState>().instance = this;
    openFunc = &ScreenLink::open;

    _list = addChild(new MiListView(1, 0.83, false));
    _list->setAdapter<MessageViewAdapter>();
    _list->itemClickFunc = [this](int position) { onItemClick(position); };

    connect(&ChatEvents::instance(), &ChatEvents::historyChanged, this, &MessageFragment::bind);
    bind();
}

MessageFragment::~MessageFragment() = default;

MessageFragment *MessageFragment::getInstance() {
    if (!AppContext::current())
        return nullptr;
    return AppContext::get<FeedState>().instance.data();
}

void MessageFragment::init() {
    const QVariantMap args{{"sid", Global::v_selectedSchool()}, {"cid", Global::v_selectedClass()}};
    QPointer<MessageFragment> self(this);
    HttpRequest::post("getPushList", args, [self](const QJsonObject &result) {
        if (!self)
            return;
        // An answer without a list keeps what the last good one brought.
        const QJsonValue data = result.value("data");
        if (data.isArray())
            self->_pushItems = data.toArray();
        self->bind();
    });
}

void MessageFragment::bind() {
    _list->removeAll();
    _list->setData(
        buildRows(_pushItems, DataManager::ChatMessageUser(), DataManager::ChatMessageGroup()));
}

QJsonArray MessageFragment::buildRows(const QJsonArray &pushItems,
                                      const DataManager::Conversations &users,
                                      const DataManager::Conversations &groups) {
    QJsonArray rows;
    for (const QJsonValue &value : pushItems) {
        const QJsonObject item = value.toObject();
        rows.append(QJsonObject{{"type", item.value("type")},
                                {"title", item.value("title")},
                                {"dateline", stamp(item.value("dateline"))},
                                {"id", item.value("id")},
                                {"pid", item.value("pid")}});
    }
    addChatRows(rows, users, "chatuser");
    addChatRows(rows, groups, "chatgroup");

    std::vector<QJsonObject> sorted;
    sorted.reserve(rows.size());
    for (const QJsonValue &row : std::as_const(rows))
        sorted.push_back(row.toObject());
    std::stable_sort(sorted.begin(), sorted.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value("dateline").toDouble() > b.value("dateline").toDouble();
    });

    QJsonArray result{QJsonObject{{"type", "cardinfo"}, {"title", ""}, {"dateline", 0}, {"id", 0}}};
    for (const QJsonObject &row : sorted)
        result.append(row);
    return result;
}

ScreenLink MessageFragment::rowLink(const QJsonObject &row) {
    const QString type = row.value("type").toString();
    if (type == "artic")
        return {"ArticleActivity",
                {{"title", "消息浏览"}, {"id", row.value("id").toVariant().toInt()}, {"type", 4}}};
    if (type == "notice")
        return {"ArticleActivity",
                {{"title", "消息浏览"}, {"id", row.value("pid").toVariant().toInt()}, {"type", 1}}};
    if (type == "cardinfo")
        return {"CardInfoActivity", {}, false};
    const QJsonObject obj = row.value("obj").toObject();
    if (type == "chatuser") {
        const bool mine = obj.value("IsMy").toBool();
        return {"ChatActivity",
                {{"isGroup", false},
                 {"title", obj.value(mine ? "ReceiverName" : "SenderName").toString()},
                 {"username", obj.value(mine ? "ReceiverCode" : "SenderCode").toString()}}};
    }
    if (type == "chatgroup") {
        const QString name = obj.value("GroupName").toString();
        return {"ChatActivity",
                {{"title", "(群聊)" + name},
                 {"isGroup", true},
                 {"fid", obj.value("Group").toVariant().toInt()},
                 {"type", obj.value("GroupType").toString()},
                 {"realname", name}}};
    }
    return {};
}

void MessageFragment::onItemClick(int position) {
    const ScreenLink link = rowLink(_list->getData(position).toObject());
    if (!link.isEmpty() && openFunc)
        openFunc(link);
}
