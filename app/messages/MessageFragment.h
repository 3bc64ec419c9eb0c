#pragma once

#include "shell/BaseFragment.h"
#include "shell/DataManager.h"
#include "shell/ScreenLink.h"

#include <QJsonArray>
#include <QJsonObject>

class ConnectionStripUI;
class MiListView;

// The messages tab: the clock-in row, then the class's pushed articles and notices and the
// last message of every chat conversation, newest first. Redrawn whenever the chat history
// changes.
class MessageFragment : public BaseFragment {
    Q_OBJECT
public:
    MessageFragment();
    ~MessageFragment() override;

    // The feed page (the last one constructed); null while none exists.
    static MessageFragment *getInstance();

    // Fetches the pushed items ("getPushList") and redraws on the answer.
    void init() override;
    // Rebuilds the list from the kept pushed items and the chat history.
    void bind();

    // The rows bind() shows: the "cardinfo" row, then server items and chat rows by
    // dateline, newest first.
    static QJsonArray buildRows(const QJsonArray &pushItems,
                                const DataManager::Conversations &users,
                                const DataManager::Conversations &groups);
    // What a tap on the row opens.
    static ScreenLink rowLink(const QJsonObject &row);
    // What a row stands for (a pushed item, a conversation), across redraws.
    static QString rowKey(const QJsonObject &row);

    const QJsonArray &pushItems() const { return _pushItems; }
    MiListView *listView() const { return _list; }
    ConnectionStripUI *connectionStrip() const { return _strip; }

    // How taps open their screens (tests record them).
    OpenFunc openFunc;

private:
    void onItemClick(int position);

    QJsonArray _pushItems;
    MiListView *_list = nullptr;
    ConnectionStripUI *_strip = nullptr;
};
