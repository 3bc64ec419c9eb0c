#include "MessageFragment.h"

#include "MessageViewAdapter.h"
#include "albums/ArticleParam.h"
#include "chat/ChatConversation.h"
#include "chat/ConnectionStripUI.h"
#include "net/ChatEvents.h"
#include "net/api/DailyApi.h"
#include "shell/AppContext.h"
#include "shell/Global.h"
#include "shell/JsonFields.h"
#include "shell/Metrics.h"
#include "toolkit/MiListView.h"

#include <QPointer>
#include <algorithm>

namespace {

struct FeedState {
    QPointer<MessageFragment> instance;
};

void addChatRows(QJsonArray &rows, const DataManager::Conversations &conversations,
                 const QString &type) {
    for (auto it = conversations.cbegin(); it != conversations.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        const QJsonObject last = it.value().last().toObject();
        rows.append(QJsonObject{{"type", type},
                                {"title", ""},
                                {"dateline", JsonFields::stamp(last.value("SendTime"))},
                                {"id", 0},
                                {"obj", last}});
    }
}

} // namespace

MessageFragment::MessageFragment() {
    AppContext::get<FeedState>().instance = this;
    openFunc = &ScreenLink::open;

    _list = addChild(new MiListView(1, Metrics::FragmentHeight, false));
    _list->setAdapter<MessageViewAdapter>();
    _list->itemClickFunc = [this](int position) { onItemClick(position); };

    _strip = addChild(new ConnectionStripUI());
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
    DailyApi::getPushList(Global::v_selectedSchool(), Global::v_selectedClass())
        .send(this, [this](const ApiAnswer<ApiList<PushItem>> &answer) {
            if (answer.failed())
                return;
            // An answer without a list keeps what the last good one brought.
            if (answer.reply().data().isArray())
                _pushItems = answer->json;
            bind();
        });
}

void MessageFragment::bind() {
    // Rows keep their conversation: a new message redraws one row and moves the others.
    _list->updateData(
        buildRows(_pushItems, DataManager::ChatMessageUser(), DataManager::ChatMessageGroup()),
        &MessageFragment::rowKey);
}

QString MessageFragment::rowKey(const QJsonObject &row) {
    const QString type = row.value("type").toString();
    const QJsonObject obj = row.value("obj").toObject();
    if (type == "chatuser") {
        const bool mine = obj.value("IsMy").toBool();
        return type + obj.value(mine ? "ReceiverCode" : "SenderCode").toString();
    }
    if (type == "chatgroup")
        return type + JsonFields::text(obj, "Group");
    return type + JsonFields::text(row, "id");
}

QJsonArray MessageFragment::buildRows(const QJsonArray &pushItems,
                                      const DataManager::Conversations &users,
                                      const DataManager::Conversations &groups) {
    QJsonArray rows;
    for (const QJsonValue &value : pushItems) {
        const QJsonObject item = value.toObject();
        rows.append(QJsonObject{{"type", item.value("type")},
                                {"title", item.value("title")},
                                {"dateline", JsonFields::stamp(item.value("dateline"))},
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
    const QString feedTitle = QStringLiteral("消息浏览");
    if (type == "artic")
        return ScreenLink::to(ArticleParam::article(feedTitle, JsonFields::integer(row, "id")));
    if (type == "notice")
        return ScreenLink::to(ArticleParam::notice(feedTitle, JsonFields::integer(row, "pid")));
    if (type == "cardinfo")
        return ScreenLink::plain("CardInfoActivity");
    const QJsonObject obj = row.value("obj").toObject();
    if (type == "chatuser") {
        const bool mine = obj.value("IsMy").toBool();
        return ScreenLink::to(
            ChatConversation::oneToOne(obj.value(mine ? "ReceiverCode" : "SenderCode").toString(),
                                       obj.value(mine ? "ReceiverName" : "SenderName").toString()));
    }
    if (type == "chatgroup")
        return ScreenLink::to(ChatConversation::group(JsonFields::integer(obj, "Group"),
                                                      obj.value("GroupType").toString(),
                                                      obj.value("GroupName").toString()));
    return {};
}

void MessageFragment::onItemClick(int position) {
    const ScreenLink link = rowLink(_list->getData(position).toObject());
    if (!link.isEmpty() && openFunc)
        openFunc(link);
}
