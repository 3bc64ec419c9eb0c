/*
 * Keeps the session's lists and the two chat histories in one state object taken from AppContext,
 * and mirrors the histories to the local store. A new message gets a guid, is appended to its
 * conversation, trimmed to the limit and saved at once; while a batch is open, only its (kind,
 * key) is noted and the closing batch writes it. Received records go through fileReceived, which
 * drops the MsgIds already remembered and files the rest under one batch. Store keys end with the
 * login user's mobile, so without a login user changes stay in memory.
 */
#include "DataManager.h"

#include "AppContext.h"
#include "Debug.h"
#include "GUID.h"
#include "ShareObjectManager.h"
#include "shell/Global.h"

#include <QJsonDocument>
#include <QSet>
#include <set>
#include <utility>

#include <cmath>

namespace {

struct DataState {
    QJsonArray classData;
    std::optional<QJsonArray> studentData;
    std::optional<QJsonArray> friendData;
    std::optional<QJsonArray> attendanceData;
    QMap<QString, QJsonArray> groupData;
    DataManager::Conversations user;
    DataManager::Conversations group;
    // While a batch is open, conversations changed but not yet written: (kind, key).
    int batchDepth = 0;
    // A set, so that many changes to one conversation within a batch end in a single write.
    std::set<std::pair<QString, QString>> dirty;
    QList<qint64> filedOrder; // oldest first, at most RememberedMsgIds
    // The same ids as filedOrder, for quick lookup; the list decides which id is forgotten first.
    // The two must change together.
    QSet<qint64> filed;
};

DataState &data() {
    return AppContext::get<DataState>();
}

const QString UserKey = QStringLiteral("ChatMessageUser");
const QString GroupKey = QStringLiteral("ChatMessageGroup");
const QString FiledKey = QStringLiteral("ChatFiled");

// The canonical text of an id: numbers and numeric text meet in one form.
std::optional<QString> idText(const QJsonValue &id) {
    double number = 0;
    bool numeric = false;
    if (id.isDouble()) {
        number = id.toDouble();
        numeric = true;
    } else if (id.isString()) {
        const QString text = id.toString().trimmed();
        number = text.toDouble(&numeric);
        // Text that is not a number is an id as it stands, trimmed; blank text is no id.
        if (!numeric)
            return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    } else {
        return std::nullopt;
    }
    // The shortest text that reads back as the same double, so 7, "7" and " 7.0 " all give "7".
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

// Linear search in which the first match wins. A row that is not an object turns into an empty
// one, whose missing field matches nothing, because sameId refuses a value that is no id.
std::optional<QJsonObject> firstWhere(const QJsonArray &list, const QString &field,
                                      const QJsonValue &id) {
    for (const QJsonValue &row : list) {
        const QJsonObject record = row.toObject();
        if (DataManager::sameId(record.value(field), id))
            return record;
    }
    return std::nullopt;
}

std::optional<QString> loginMobile() {
    const QVariantMap &user = Global::v_loginUser();
    if (user.isEmpty())
        return std::nullopt;
    return user.value(QStringLiteral("mobile")).toString();
}

// One conversation, written as one member of the history map: a message costs the writing
// of its own conversation, however many others there are.
void saveNow(const QString &prefix, const QString &key, const QJsonArray &list) {
    const std::optional<QString> mobile = loginMobile();
    if (!mobile) {
        Debug::out(QStringLiteral("chat history not saved: nobody is logged in"));
        return;
    }
    ShareObjectManager::updateMember(prefix + *mobile, key, list);
}

// In a batch the content is not copied: it is read from the map when the batch closes, so the
// write holds the conversation's final state.
void save(const QString &prefix, const DataManager::Conversations &map, const QString &key) {
    DataState &d = data();
    if (d.batchDepth > 0) {
        d.dirty.insert({prefix, key});
        return;
    }
    saveNow(prefix, key, map.value(key));
}

// msg is the callee's own copy, so the guid goes into the stored message only; a caller that needs
// it in its record must insert the returned one, as fileReceived does.
QString add(DataManager::Conversations &map, const QString &prefix, const QString &key,
            QJsonObject msg) {
    const QString guid = GUID::create();
    msg.insert(QStringLiteral("guid"), guid);
    // Creates the conversation on its first message.
    QJsonArray &list = map[key];
    list.append(msg);
    // The 21st message pushes out the oldest.
    while (list.size() > DataManager::MaxMessages)
        list.removeFirst();
    save(prefix, map, key);
    return guid;
}

// The id must not be remembered yet. A duplicate would stand twice in the list but once in the
// set, and dropping its older entry would make the id look unfiled too early.
void remember(DataState &d, qint64 id) {
    d.filed.insert(id);
    d.filedOrder.append(id);
    while (d.filedOrder.size() > DataManager::RememberedMsgIds)
        d.filed.remove(d.filedOrder.takeFirst());
}

void saveFiled(const DataState &d) {
    const std::optional<QString> mobile = loginMobile();
    if (!mobile)
        return;
    QJsonArray ids;
    // Oldest first, so that loadFiled rebuilds the same order. The conversion to double is exact
    // because msgIdOf admits only ids below 9.0e15.
    for (qint64 id : d.filedOrder)
        ids.append(double(id));
    ShareObjectManager::update(
        FiledKey + *mobile, QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact)));
}

// Needs a login user, which loadChatData checks. The old ids are dropped even when nothing is
// stored, since ids remembered for one user must not suppress messages of another.
void loadFiled(DataState &d) {
    d.filed.clear();
    d.filedOrder.clear();
    const QVariant stored = ShareObjectManager::read(FiledKey + *loginMobile());
    if (stored.isNull())
        return;
    for (const QJsonValue &id : QJsonDocument::fromJson(stored.toString().toUtf8()).array()) {
        // Wrapping the id in a record puts it through the same checks as a received one. Invalid
        // and repeated entries are skipped, which keeps the rule remember relies on.
        const std::optional<qint64> value =
            DataManager::msgIdOf(QJsonObject{{QStringLiteral("MsgId"), id}});
        if (value && !d.filed.contains(*value))
            remember(d, *value);
    }
}

// A stored history that is not valid JSON is treated as absent.
void load(const QString &prefix, DataManager::Conversations &map) {
    const QString mobile = *loginMobile();
    if (ShareObjectManager::read(prefix + mobile).isNull())
        return;
    // Unreadable text reads as an empty map (and the debug output says so).
    DataManager::Conversations loaded;
    const QJsonObject json = ShareObjectManager::readObject(prefix + mobile);
    // Each member is one conversation, as saveNow wrote it; members that are not arrays are left
    // out.
    for (auto it = json.begin(); it != json.end(); ++it)
        if (it.value().isArray())
            loaded.insert(it.key(), it.value().toArray());
    map = loaded;
}

} // namespace

QJsonArray &DataManager::classData() {
    return data().classData;
}
std::optional<QJsonArray> &DataManager::studentData() {
    return data().studentData;
}
std::optional<QJsonArray> &DataManager::friendData() {
    return data().friendData;
}
std::optional<QJsonArray> &DataManager::attendanceData() {
    return data().attendanceData;
}
QMap<QString, QJsonArray> &DataManager::groupData() {
    return data().groupData;
}
// Read-only, unlike the caches above: a change has to go through the add and update methods, which
// also save it.
const DataManager::Conversations &DataManager::ChatMessageUser() {
    return data().user;
}
const DataManager::Conversations &DataManager::ChatMessageGroup() {
    return data().group;
}

// The stored history is not touched. No Batch may be alive here, because the depth restarts at 0
// and the end of that batch would take it to -1.
void DataManager::init() {
    data() = DataState{};
}

DataManager::Batch::Batch() {
    ++data().batchDepth;
}

// Batches nest, and only the end of the outermost one writes.
DataManager::Batch::~Batch() {
    DataState &d = data();
    if (--d.batchDepth > 0)
        return;
    // Takes the noted pairs out and leaves the set empty for the next batch.
    const auto dirty = std::exchange(d.dirty, {});
    if (dirty.empty())
        return;
    // Lives until the end of this destructor, so it spans all the writes of the loop.
    const ShareObjectManager::Batch together;
    for (const auto &[prefix, key] : dirty)
        saveNow(prefix, key, (prefix == UserKey ? d.user : d.group).value(key));
}

bool DataManager::sameId(const QJsonValue &a, const QJsonValue &b) {
    const std::optional<QString> left = idText(a);
    // Two values that are no ids are not the same id: without the test of left, two empty
    // optionals would compare equal.
    return left && left == idText(b);
}

// 7 and "7" both give "g7"; a value that is no id gives just "g".
QString DataManager::groupKey(const QJsonValue &groupId) {
    return QStringLiteral("g") + idText(groupId).value_or(QString());
}

// Empty both when the list has not been filled and when no record matches.
std::optional<QJsonObject> DataManager::getStudentById(const QJsonValue &id) {
    const auto &list = data().studentData;
    return list ? firstWhere(*list, QStringLiteral("id"), id) : std::nullopt;
}

std::optional<QJsonObject> DataManager::getfriendDataData(const QJsonValue &id) {
    const auto &list = data().friendData;
    return list ? firstWhere(*list, QStringLiteral("id"), id) : std::nullopt;
}

std::optional<QJsonObject> DataManager::getAttendanceData(const QString &date) {
    const auto &list = data().attendanceData;
    if (!list)
        return std::nullopt;
    // Dates are compared as plain text, so the argument must be written exactly like the rows'
    // key.
    for (const QJsonValue &row : *list)
        if (row.toObject().value(QStringLiteral("key")).toString() == date)
            return row.toObject();
    return std::nullopt;
}

std::optional<QJsonObject> DataManager::getClassObj(const QJsonValue &cid) {
    return firstWhere(data().classData, QStringLiteral("cid"), cid);
}

QString DataManager::addChatMessageUser(const QString &username, QJsonObject msg) {
    return add(data().user, UserKey, username, std::move(msg));
}

QString DataManager::addChatMessageGroup(const QJsonValue &groupId, QJsonObject msg) {
    return add(data().group, GroupKey, groupKey(groupId), std::move(msg));
}

QJsonArray DataManager::getChatMessageUser(const QString &username) {
    return data().user.value(username);
}

QJsonArray DataManager::getChatMessageGroup(const QJsonValue &groupId) {
    return data().group.value(groupKey(groupId));
}

void DataManager::loadChatData() {
    if (!loginMobile())
        return;
    load(UserKey, data().user);
    load(GroupKey, data().group);
    loadFiled(data());
}

std::optional<qint64> DataManager::msgIdOf(const QJsonObject &record) {
    const QJsonValue value = record.value(QStringLiteral("MsgId"));
    if (!value.isDouble())
        return std::nullopt;
    const double id = value.toDouble();
    // The negated test refuses NaN along with 0 and negative numbers, and the floor test refuses
    // 12.5. The upper bound lies below 2^53, up to which a double holds every whole number
    // exactly.
    if (!(id > 0) || id != std::floor(id) || id >= 9.0e15)
        return std::nullopt;
    return qint64(id);
}

bool DataManager::isFiled(qint64 msgId) {
    return data().filed.contains(msgId);
}

QList<QJsonObject> DataManager::fileReceived(const QList<QJsonObject> &records) {
    DataState &d = data();
    QList<QJsonObject> filed;
    bool ids = false;
    {
        // Written once per conversation, not once per message.
        const Batch batch;
        for (QJsonObject record : records) {
            const std::optional<qint64> id = msgIdOf(record);
            // Ids are remembered inside the loop, so a MsgId repeated within one list is caught as
            // well. A record without a valid id cannot be recognised and is filed each time.
            if (id && d.filed.contains(*id))
                continue;
            const QJsonValue group = record.value(QStringLiteral("Group"));
            // The number may come as text: 5 and "5" both go to "g5", while 0, a missing value or
            // other text leads to the sender's conversation.
            const QString guid =
                group.toVariant().toDouble() > 0
                    ? addChatMessageGroup(group, record)
                    : addChatMessageUser(record.value(QStringLiteral("SenderCode")).toString(),
                                         record);
            record.insert(QStringLiteral("guid"), guid);
            if (id) {
                remember(d, *id);
                ids = true;
            }
            filed.append(record);
        }
    }
    // The inner batch has closed by now, so unless an outer one is open, the histories reach the
    // store before the ids do. Stopping in between may cost a repeated message, but not one marked
    // as filed and never written.
    if (ids)
        saveFiled(d);
    return filed;
}

void DataManager::updateChatMsg(const QJsonValue &groupId, const QString &username,
                                const QString &guid, const QString &content) {
    // 0, "0", blank text and a missing value all mean the one-to-one conversation. An unknown
    // conversation or guid changes nothing and saves nothing.
    const bool oneToOne = sameId(groupId, 0) || !idText(groupId);
    Conversations &map = oneToOne ? data().user : data().group;
    const QString key = oneToOne ? username : groupKey(groupId);
    auto it = map.find(key);
    if (it == map.end())
        return;
    QJsonArray &list = it.value();
    for (qsizetype i = 0; i < list.size(); ++i) {
        QJsonObject msg = list.at(i).toObject();
        if (msg.value(QStringLiteral("guid")).toString() != guid)
            continue;
        msg.insert(QStringLiteral("Content"), content);
        // msg is a copy of the array's element, so it has to be put back.
        list.replace(i, msg);
        // Saved now: a picture's address must not wait for the next message.
        save(oneToOne ? UserKey : GroupKey, map, key);
        return;
    }
}
