/*
 * Loads class members or friends into the session cache and builds the searchable list, grouped by
 * letter, from it. reload sends the request and, once the answer succeeds, stores it and calls
 * bind; a search calls bind alone and so filters the cached records without a new request. Each
 * bind makes new groups but takes its rows from a pool that outlives the build, so a row pointer
 * may stand for another person after the next bind.
 */
#include "PhoneUI.h"

#include "PhoneCell1UI.h"
#include "PhoneCell2UI.h"
#include "PinYinHelper.h"
#include "net/api/AccountApi.h"
#include "shell/DataManager.h"
#include "shell/Global.h"
#include "shell/Metrics.h"
#include "shell/Session.h"
#include "toolkit/MiButton.h"
#include "toolkit/MiImage.h"
#include "toolkit/MiScrollView.h"
#include "toolkit/MiText.h"
#include "toolkit/MiTextInput.h"
#include "toolkit/Palette.h"
#include "toolkit/ToolkitContext.h"
#include "widgets/SearchBarUI.h"

#include <QSet>
#include <map>

namespace {

constexpr double SearchHeight = SearchBarUI::Height;
constexpr double EntryHeight = 0.08;
constexpr double LetterWidth = 0.05;

// Accepts JSON numbers and strings alike, so 7 and "7" both give "7". Other kinds of value, such
// as null or a missing field, give an empty string.
QString text(const QJsonValue &value) {
    if (value.isDouble())
        return QString::number(static_cast<qint64>(value.toDouble()));
    return value.toString();
}

// The same person listed twice in one list shows once. The account alone is not enough: a
// parent's account stands beside each of their children in the class list.
bool repeated(QSet<QString> &seen, const QJsonObject &record) {
    const QString username = text(record.value("username"));
    // Without an account there is nothing to match on, so such records are all kept.
    if (username.isEmpty())
        return false;
    // The null character keeps the two parts apart; without it "ab" with "c" and "a" with "bc"
    // would make the same key.
    const QString key = username + QChar(0) + text(record.value("realname"));
    if (seen.contains(key))
        return true;
    seen.insert(key);
    return false;
}

} // namespace

PhoneUI::PhoneUI(bool fragment, int type, bool showBtn, QGraphicsItem *parent)
    : MiUI(1, fragment ? Metrics::FragmentHeight : Metrics::BodyHeight, -1, -1, 1, 0, 1, parent),
      _fragment(fragment), _type(type), _showBtn(showBtn) {
    _searchBar = addChild(new SearchBarUI(QStringLiteral("搜索")));
    _searchBar->searchFunc = [this] { bind(); };

    // top moves down past each element in pixels, and what remains below it becomes the height of
    // the scroll view and the letter column. The fixed entries therefore shorten the list.
    qreal top = Mi::calH(SearchHeight);
    if (showsFixedEntries()) {
        _newFriend = addEntry(QStringLiteral("新的朋友"), "drawable_circle_icon_09", top);
        _newFriend->clickFunc = [this](MiEvent &) {
            if (newFriendFunc)
                newFriendFunc();
        };
        top += _newFriend->height() + Mi::calH(0.01);
        _groupChat = addEntry(QStringLiteral("群聊"), "drawable_circle_icon_10", top);
        _groupChat->clickFunc = [this](MiEvent &) {
            if (groupChatFunc)
                groupChatFunc();
        };
        top += _groupChat->height() + Mi::calH(0.01);
    } else {
        top += Mi::calH(0.01);
    }

    _scrollView = addChild(new MiScrollView(1, 0));
    _scrollView->setSize(width(), height() - top);
    _scrollView->resetHeight();
    _scrollView->update();
    _scrollView->setPos(0, top);
    _scrollView->reloadFunc = [this] { reload(); };

    // For display only: all 26 letters, whatever groups exist.
    _letterPane = addUI(LetterWidth, 0);
    _letterPane->setSize(Mi::calW(LetterWidth), _scrollView->height());
    _letterPane->setPos(width() - _letterPane->width(), top);
    // Each letter is centred in its own share of the column: at a height of 520 a step is 20, and
    // a letter 12 high starts 4 below the top of its step.
    const qreal step = _letterPane->height() / 26;
    for (int i = 0; i < 26; ++i) {
        auto *letter = _letterPane->addText(QString(QChar('A' + i)), 0.03, Palette::TextLight);
        letter->setHorizontalCenter();
        letter->setY(step * i + (step - letter->height()) / 2);
    }
}

MiUI *PhoneUI::addEntry(const QString &label, const QString &picture, qreal y) {
    auto *entry = addUI(1, EntryHeight, Palette::White);
    entry->setPos(0, y);
    entry->setButtonMode(true);
    auto *icon = entry->addImage(0.1, 0.06);
    icon->setDrawable(picture);
    icon->setLocationX(0.04);
    icon->setVerticalCenter();
    auto *caption = entry->addText(label, 0.042, Palette::Text);
    caption->setLocationX(0.17);
    caption->setVerticalCenter();
    return entry;
}

void PhoneUI::init() {
    reload();
}

void PhoneUI::reload() {
    if (!_showBtn) {
        AccountApi::getSduteList(Global::v_selectedSchool(), Global::v_selectedClass())
            .send(this, [this](const ApiAnswer<ApiList<Pupil>> &answer) {
                // After a failure the cache and the rows on display stay as they were.
                if (answer.failed())
                    return;
                DataManager::studentData() = answer->json;
                bind();
            });
        return;
    }
    SocialApi::getFirendsList1(Session::current().user().mid)
        .send(this, [this](const ApiAnswer<ContactLists> &answer) {
            if (answer.failed())
                return;
            DataManager::friendData() = friendRecords(*answer);
            bind();
        });
}

QJsonArray PhoneUI::friendRecords(const ContactLists &lists) {
    QJsonArray records;
    QSet<QString> seen;
    int counter = 0;
    for (const QJsonValue &value : lists.classContacts) {
        QJsonObject record = value.toObject();
        if (repeated(seen, record))
            continue;
        // Kept class contacts are numbered from "class1" on, and a skipped repeat uses up no
        // number. The id follows the order of the answer, so it may name someone else after a
        // reload.
        record["id"] = "class" + QString::number(++counter);
        record["type"] = "class";
        record["mid"] = 0;
        records.append(record);
    }
    // Repeats are looked for within one list only; a person who is both a class contact and a
    // friend appears once from each.
    seen.clear();
    for (const QJsonValue &value : lists.friends) {
        QJsonObject record = value.toObject();
        if (repeated(seen, record))
            continue;
        record["id"] = "free" + text(record.value("mid"));
        record["type"] = "free";
        // The blank numbers replace whatever the answer held, so bind offers no call button for a
        // friend, even to a teacher.
        record["mobile1"] = "";
        record["mobile2"] = "";
        record["mobile3"] = "";
        record["isteach"] = 0;
        records.append(record);
    }
    return records;
}

std::vector<std::pair<QString, QJsonArray>> PhoneUI::group(const QJsonArray &records,
                                                           const QString &search) {
    // QString's operator< compares UTF-16 code units: "" < "-" < digits < A..Z.
    std::map<QString, QJsonArray> groups;
    for (const QJsonValue &value : records) {
        const QString name = text(value.toObject().value("realname"));
        if (!PinYinHelper::matchesSearch(name, search))
            continue;
        // The first match for a letter creates its group, so a letter without matches gets no
        // heading.
        groups[PinYinHelper::indexLetter(name)].append(value);
    }
    return {groups.begin(), groups.end()};
}

// A row has a parent only while it sits in a group, and the item tree then destroys it along with
// that group. Deleting it here too would free it twice.
PhoneUI::~PhoneUI() {
    // Rows on the display go with their groups; the waiting ones are ours.
    for (PhoneCell2UI *row : _pool)
        if (!row->parentItem())
            delete row;
}

// index must not exceed the pool's size: an equal index makes a new row, a smaller one reuses a
// row. bind passes cells.size(), the count of rows used so far across all groups. A build of 30
// rows after one of 50 thus takes the first 30 and leaves 20 waiting.
PhoneCell2UI *PhoneUI::takeRow(size_t index) {
    if (index == _pool.size()) {
        auto *row = new PhoneCell2UI(_type);
        // Kept: emptying the list takes rows off without destroying them.
        MiUI::keep(row);
        row->setButtonMode(true);
        row->clickFunc = [this](MiEvent &e) { onCellClick(e); };
        _pool.push_back(row);
    }
    PhoneCell2UI *row = _pool[index];
    row->reuse();
    return row;
}

void PhoneUI::bind() {
    const std::optional<QJsonArray> &source =
        _showBtn ? DataManager::friendData() : DataManager::studentData();
    // The old groups have to leave the view before takeRow hands their rows to new groups.
    cells.clear();
    _groups.clear();
    _scrollView->clear();
    // Every build starts from unticked rows; rows are reused, since a large directory is
    // rebuilt on every search.

    const bool teacher = Global::isTeacher();
    // recordFilter is applied before the search text, and a cache that was never filled counts as
    // an empty list.
    for (const auto &[key, records] :
         group(shown(source.value_or(QJsonArray())), _searchBar->text())) {
        auto *group = new PhoneCell1UI();
        group->changeTitle(key);
        for (const QJsonValue &value : records) {
            const QJsonObject record = value.toObject();
            PhoneCell2UI *row = takeRow(cells.size());
            row->fragment = _fragment;
            row->setName(text(record.value("realname")));
            group->addList(row);
            // The record's id follows "s_", as in "s_12" for a class member or "s_free7" for a
            // friend; the screens' cellClickFunc handlers rely on this form.
            row->setObjectName("s_" + text(record.value("id")));
            row->setData(record);
            cells.push_back(row);
            row->resetTelButton();
            if (teacher) {
                // Going through QVariant accepts both 1 and "1"; QJsonValue's own toInt would give
                // 0 for the string.
                const int isteach = record.value("isteach").toVariant().toInt();
                row->setBtn(1, text(record.value("mobile1")), isteach);
                row->setBtn(2, text(record.value("mobile2")), isteach);
                row->setBtn(3, text(record.value("mobile3")), isteach);
            }
        }
        _scrollView->add(group);
        _groups.push_back(group);
    }
}

QJsonArray PhoneUI::shown(const QJsonArray &records) const {
    if (!recordFilter)
        return records;
    QJsonArray kept;
    for (const QJsonValue &value : records)
        if (recordFilter(value.toObject()))
            kept.append(value);
    return kept;
}

MiTextInput *PhoneUI::searchText() const {
    return _searchBar->input();
}

MiButton *PhoneUI::searchButton() const {
    return _searchBar->button();
}

void PhoneUI::onCellClick(MiEvent &e) {
    // Here target is the item that was hit and currentTarget the row. A call button's name starts
    // with "tel", so dialling a number does not open the person as well.
    if (e.target && e.target->name().startsWith("tel"))
        return;
    if (Global::isMove())
        return;
    if (cellClickFunc)
        cellClickFunc(e);
}
