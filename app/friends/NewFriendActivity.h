#pragma once

#include "FriendRequestRow.h"

#include "shell/BaseActivity.h"

class MiListView;
class SearchBarUI;

// "新的朋友": the friend requests the user sent and received, and the search for a member by
// mobile number. A received request still waiting offers "接受"; a search result "添加".
class NewFriendActivity : public BaseActivity {
    Q_OBJECT
public:
    NewFriendActivity();
    void init() override;

    // Lists the requests again (an empty search does the same).
    void load();
    // Searches the number typed; an empty text shows the requests.
    void search();

    SearchBarUI *searchBar() const { return _search; }
    MiListView *listView() const { return _list; }

private:
    void show(const QList<FriendRequestRow> &rows);
    void onButton(MiEvent &e);

    SearchBarUI *_search = nullptr;
    MiListView *_list = nullptr;
    // Only the newest of a list load and a search shows.
    ApiGeneration m_loads;
};
