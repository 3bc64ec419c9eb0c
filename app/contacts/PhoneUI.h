#pragma once

#include "net/api/SocialApi.h"
#include "toolkit/MiUI.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <functional>
#include <vector>

class MiButton;
class MiScrollView;
class MiTextInput;
class PhoneCell1UI;
class PhoneCell2UI;
class SearchBarUI;

// The A-Z directory of class members (showBtn false) or of the user's friends (showBtn true):
// a search field, the fixed "新的朋友" / "群聊" entries for the friends list, the people
// grouped by the first pinyin letter of their names, and the letter column on the right.
class PhoneUI : public MiUI {
    Q_OBJECT
public:
    // fragment: sits in a main-screen tab above the bottom menu (else under a title bar);
    // type 1 plain rows, 2 rows with check boxes; showBtn: friends instead of class members.
    explicit PhoneUI(bool fragment = true, int type = 1, bool showBtn = false,
                     QGraphicsItem *parent = nullptr);
    ~PhoneUI() override;

    // Loads from the server, then builds.
    void init();
    void reload();
    // Rebuilds the rows from the session cache and the search text.
    void bind();

    // The friend records built from a "getFirendsList1" answer's data.
    static QJsonArray friendRecords(const ContactLists &lists);
    static QJsonArray friendRecords(const QJsonObject &data) {
        return friendRecords(ContactLists::fromJson(data));
    }
    static QJsonArray friendRecords(std::initializer_list<QPair<QString, QJsonValue>> data) {
        return friendRecords(QJsonObject(data));
    }
    // The records grouped by key (first pinyin letter, upper-cased; "" when none), keys
    // sorted by UTF-16 code units, records of a key in source order. An empty search takes
    // every record, else those whose realname contains it.
    static std::vector<std::pair<QString, QJsonArray>> group(const QJsonArray &records,
                                                             const QString &search);

    // A tap on a row (not on a call button); the event's current target is the row.
    std::function<void(MiEvent &)> cellClickFunc;
    // Which records of the session cache the list shows (all when empty).
    std::function<bool(const QJsonObject &record)> recordFilter;
    // The fixed entries' taps; they are only shown for the plain friends list.
    std::function<void()> newFriendFunc;
    std::function<void()> groupChatFunc;

    std::vector<PhoneCell2UI *> cells;
    const std::vector<PhoneCell1UI *> &groups() const { return _groups; }

    MiTextInput *searchText() const;
    MiButton *searchButton() const;
    MiUI *newFriendEntry() const { return _newFriend; }
    MiUI *groupEntry() const { return _groupChat; }
    MiScrollView *scrollView() const { return _scrollView; }
    MiUI *letterPane() const { return _letterPane; }
    bool showsFixedEntries() const { return _type == 1 && _showBtn; }

private:
    void onCellClick(MiEvent &e);
    MiUI *addEntry(const QString &text, const QString &icon, qreal y);
    PhoneCell2UI *takeRow(size_t index);
    QJsonArray shown(const QJsonArray &records) const;

    bool _fragment;
    int _type;
    bool _showBtn;
    SearchBarUI *_searchBar = nullptr;
    MiUI *_newFriend = nullptr;
    MiUI *_groupChat = nullptr;
    MiScrollView *_scrollView = nullptr;
    MiUI *_letterPane = nullptr;
    std::vector<PhoneCell1UI *> _groups;
    std::vector<PhoneCell2UI *> _pool; // every row ever made, reused by each build
};
