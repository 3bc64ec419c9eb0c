#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// The in-memory caches of the session (classes, pupils, contacts, group members, attendance)
// and the recent chat history, at most 20 messages per conversation, which is also kept in
// the local store under "ChatMessageUser" / "ChatMessageGroup" + the login user's mobile.
// The MsgIds of the last received messages are kept beside it ("ChatFiled" + mobile), so
// that a message the server sends again is filed once, across restarts too.
class DataManager {
public:
    static constexpr int MaxMessages = 20;
    static constexpr int RememberedMsgIds = 10000;
    using Conversations = QMap<QString, QJsonArray>; // conversation key -> messages, oldest first

    // The caches themselves, for the screens that fill and read them.
    static QJsonArray &classData();                     // {sid, cid, title, stitle}
    static std::optional<QJsonArray> &studentData();    // pupil records, or none
    static std::optional<QJsonArray> &friendData();     // contact records, or none
    static std::optional<QJsonArray> &attendanceData(); // per-day absence rows, or none
    static QMap<QString, QJsonArray> &groupData();      // group id -> member records
    static const Conversations &ChatMessageUser();      // user code -> messages
    static const Conversations &ChatMessageGroup();     // "g" + group id -> messages

    // Empties every cache (the login screen opens).
    static void init();

    static std::optional<QJsonObject> getStudentById(const QJsonValue &id);
    static std::optional<QJsonObject> getfriendDataData(const QJsonValue &id);
    static std::optional<QJsonObject> getAttendanceData(const QString &date);
    static std::optional<QJsonObject> getClassObj(const QJsonValue &cid);

    // Stores the message with a new guid, keeps the last 20 of the conversation, saves the
    // history of that kind and returns the guid.
    static QString addChatMessageUser(const QString &username, QJsonObject msg);
    static QString addChatMessageGroup(const QJsonValue &groupId, QJsonObject msg);
    // Files received records into their conversations (a group's when Group is above 0, else
    // the sender's), skipping every MsgId filed before, and saves once. Returns the records
    // newly filed, each with its guid, in order.
    static QList<QJsonObject> fileReceived(const QList<QJsonObject> &records);
    // The record's MsgId, when it carries a valid one.
    static std::optional<qint64> msgIdOf(const QJsonObject &record);
    static bool isFiled(qint64 msgId);
    // The conversation's messages, or an empty list (which is not stored).
    static QJsonArray getChatMessageUser(const QString &username);
    static QJsonArray getChatMessageGroup(const QJsonValue &groupId);

    // Messages filed while one lives (a received list) are written once per conversation,
    // together, when the last one goes.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
    };

    // Replaces both histories by the ones stored for the login user; nothing without one.
    static void loadChatData();
    // Sets the Content of one stored message (a picture's address once uploaded) and saves
    // at once. groupId 0 (or empty) means the one-to-one conversation with username.
    static void updateChatMsg(const QJsonValue &groupId, const QString &username,
                              const QString &guid, const QString &content);

    // Ids compare by value whether a record holds them as a number or as decimal text.
    static bool sameId(const QJsonValue &a, const QJsonValue &b);
    // "g" followed by the group id in decimal.
    static QString groupKey(const QJsonValue &groupId);
};
