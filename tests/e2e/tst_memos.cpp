/*
 * Drives the memo screens by taps and checks the stored text, the rows built from it and what the
 * screens show. A memo goes from the add screen into a JSON list in ShareObjectManager, under a
 * key made from the user's mobile number, and from there into the rows of the list screen and the
 * text page. The tests therefore compare both ends: the rows on the screen and the value under
 * MemoStore::key. The add screen is reached from the list's add button, and a successful save
 * closes it and brings back the list with fresh rows.
 */
#include "DebugLogCapture.h"
#include "ScreenFixture.h"

#include "albums/ArticleActivity.h"
#include "daily/AddMemoActivity.h"
#include "daily/MemoActivity.h"
#include "daily/MemoStore.h"
#include "home/HomeFragment.h"
#include "home/MainActivity.h"
#include "home/MainMenuUI.h"
#include "messages/MessageViewAdapter.h"
#include "shell/CommonFunc.h"
#include "shell/ShareObjectManager.h"
#include "widgets/NativeFieldUI.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiListView.h"
#include "toolkit/MiText.h"
#include "toolkit/MiTextInput.h"
#include "toolkit/NativeText.h"

#include <QtTest>

namespace {

// Collects one column as strings so that a whole list fits in one comparison. The way through
// QVariant makes the number 100 come out as "100", where QJsonValue::toString would give an empty
// string. A row without the name adds an empty string and is not skipped, so positions still match
// the rows.
QStringList field(const QJsonArray &rows, const char *name) {
    QStringList out;
    for (const QJsonValue &row : rows)
        out << row.toObject().value(QLatin1String(name)).toVariant().toString();
    return out;
}

// Types a memo on the add screen and saves it.
void writeMemo(ScreenFixture &f, const QString &title, const QString &content) {
    // The add screen must already be open: its content field exists only then, so it is fetched
    // here on each call and not kept by the callers.
    auto *add = Global::activity<AddMemoActivity>();
    add->titleInput()->setText(title);
    add->contentBox()->field()->setText(content);
    f.tapOn(add->saveButton());
}

} // namespace

class TestMemos : public QObject {
    Q_OBJECT

private slots:
    void storedTextReadAsAList_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("list");
        QTest::addColumn<int>("count");
        QTest::newRow("two memos") << R"([{"title":"a"},{"title":"b"}])" << true << 2;
        // An empty list and unreadable text both give zero memos; only the returned bool tells
        // them apart. That difference decides whether the old text has to be kept aside before a
        // save.
        QTest::newRow("empty list") << "[]" << true << 0;
        QTest::newRow("not JSON") << "[{\"title\":" << false << 0;
        QTest::newRow("an object") << R"({"title":"a"})" << false << 0;
        QTest::newRow("empty text") << "" << false << 0;
    }
    void storedTextReadAsAList() {
        QFETCH(QString, text);
        QFETCH(bool, list);
        QFETCH(int, count);
        QJsonArray memos;
        QCOMPARE(MemoStore::parse(text, &memos), list);
        QCOMPARE(memos.size(), count);
    }

    void rowsOfKindMemo() {
        const QJsonArray rows = MemoActivity::buildRows(
            {MemoStore::memo("一", "甲", 100), MemoStore::memo("二", QString(30, 'x'), 200)});
        // Rows keep the order of the memos, and the third argument of memo() becomes the dateline.
        QCOMPARE(field(rows, "type"), QStringList({"memo", "memo"}));
        QCOMPARE(field(rows, "title"), QStringList({"一", "二"}));
        QCOMPARE(field(rows, "dateline"), QStringList({"100", "200"}));
        QVERIFY(!rows.at(0).toObject().contains("id"));
        // The feed's renderer cuts the text to 26 characters.
        QCOMPARE(MessageViewAdapter::secondLine(rows.at(1).toObject()),
                 QString(26, 'x') + QStringLiteral("..."));
    }

    void memosAreWrittenKeptAndRead() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        const QString key = MemoStore::key(f.user().mobile);
        // Nothing is stored at the start, so the same check after the refused saves proves that
        // they wrote nothing.
        QVERIFY(!ShareObjectManager::read(key).isValid());
        HomeFragment *home = Global::activity<MainActivity>()->homeFragment();
        f.tapOn(home->menuButton(1, 3)); // "备忘录"
        auto *list = Global::activity<MemoActivity>();
        QCOMPARE(ScreenFixture::topScreen(), list);
        QCOMPARE(list->title(), QStringLiteral("备忘录"));
        QVERIFY(list->listView()->getAllData().isEmpty());

        f.tapOn(list->addButton());
        auto *add = Global::activity<AddMemoActivity>();
        QCOMPARE(ScreenFixture::topScreen(), add);
        QCOMPARE(add->title(), QStringLiteral("添加备忘录"));
        // This pointer serves only until the first successful save, which closes the screen and
        // its field.
        NativeText *content = add->contentBox()->field();
        QVERIFY(content && content->field()->isVisible());
        QCOMPARE(Global::curNativeText(), content);
        // Inside its box on the screen.
        const QRect box = add->contentBox()->sceneBoundingRect().toRect();
        QVERIFY(box.contains(content->viewportRect().topLeft()));
        QVERIFY(content->viewportRect().bottom() <= box.bottom());

        // Both fields are empty here and the title is told first. Three spaces then pass as a
        // title, so the second tap gets as far as the content check.
        f.tapOn(add->saveButton());
        QCOMPARE(ScreenFixture::shownMessage(), QStringLiteral("请填写标题"));
        add->titleInput()->setText(QStringLiteral("   "));
        f.tapOn(add->saveButton());
        QCOMPARE(ScreenFixture::shownMessage(), QStringLiteral("请填写内容"));
        QVERIFY(!ShareObjectManager::read(key).isValid());
        content->setText(QStringLiteral("周五下午三点家长会，准备签到表。"));
        f.screenshot("memo_add");
        // Stops the clock at 1450060000 seconds, given in milliseconds, so that the date on the
        // text page can be compared exactly later. The product does not fit in an int, hence the
        // qint64.
        CommonFunc::setClock([] { return qint64(1450060000) * 1000; });
        f.tapOn(add->saveButton());

        // A title of spaces is a title; the list opens again with the memo.
        QCOMPARE(ScreenFixture::topScreen(), list);
        QVERIFY(!add->opened());
        QVERIFY(!Global::curNativeText());
        QCOMPARE(field(list->listView()->getAllData(), "title"), QStringList({"   "}));
        // The fixed time served the first memo only; the next ones are dated by the current time,
        // which the second row is compared with.
        CommonFunc::setClock({});

        f.tapOn(list->addButton());
        // Thirty characters are four more than a row shows, so the second row must end in dots
        // after the 26th.
        writeMemo(f, QStringLiteral("第二条"), QString(30, QChar(0x5B57)));
        f.tapOn(list->addButton());
        // Far longer than a row can show: the text page must later give back all 10000 characters,
        // which proves that the cut is made for display and not in the store.
        writeMemo(f, QStringLiteral("很长"), QString(10000, QChar(0x957F)));
        const QJsonArray rows = list->listView()->getAllData();
        // New memos go to the end of the list, so cell 1 is the second memo and cell 2 the long
        // one.
        QCOMPARE(field(rows, "title"), QStringList({"   ", "第二条", "很长"}));
        auto *second = static_cast<MessageViewAdapter *>(list->listView()->cellAt(1));
        QCOMPARE(second->contentText()->text(), QString(26, QChar(0x5B57)) + "...");
        QCOMPARE(second->dateLabel()->text(), CommonFunc::unixToDate(CommonFunc::nowToUnix()));
        f.screenshot("memos");

        // Read on the text page.
        f.tapOn(list->listView()->cellAt(0));
        auto *article = Global::activity<ArticleActivity>();
        QCOMPARE(ScreenFixture::topScreen(), article);
        QCOMPARE(article->title(), QStringLiteral("备忘录"));
        QCOMPARE(article->titleLine()->text(), QStringLiteral("   "));
        QCOMPARE(article->dateLine()->text(), CommonFunc::unixToDate(1450060000));
        QCOMPARE(article->bodyText()->text(), QStringLiteral("周五下午三点家长会，准备签到表。"));
        article->finish();
        f.tapOn(list->listView()->cellAt(2));
        QCOMPARE(article->bodyText()->text().size(), 10000);
        article->finish();

        // Leaving the add screen by the back box keeps nothing and closes the field.
        f.tapOn(list->addButton());
        // The add screen is the same object at each opening, so the pointer from the first opening
        // still holds, while its content field has to be asked for again.
        add->titleInput()->setText(QStringLiteral("不要了"));
        add->contentBox()->field()->setText(QStringLiteral("草稿"));
        f.tapOn(add->backBox());
        QVERIFY(!add->contentBox()->field());
        QVERIFY(!Global::curNativeText());
        // Three saves were made before the draft, so a count of four would mean that leaving had
        // stored it.
        QCOMPARE(MemoStore::read(f.user().mobile).size(), 3);

        // Kept across a restart of the application; another account sees none of them.
        QVERIFY(f.restartApp());
        QCOMPARE(MemoStore::read(f.user().mobile).size(), 3);
        // After the restart the list is looked up again; the pointers taken before it are not used
        // any more.
        Global::openActivity<MemoActivity>();
        QCOMPARE(field(Global::activity<MemoActivity>()->listView()->getAllData(), "title"),
                 QStringList({"   ", "第二条", "很长"}));
        QCOMPARE(MemoStore::read(QStringLiteral("13900000002")).size(), 0);
    }

    void anotherAccountKeepsItsOwn() {
        ScreenFixture f("teacher2");
        QVERIFY(f.start());
        // Written straight into the store under another number than the logged-in user's, so an
        // entry in the list would mean that the key ignores the account.
        MemoStore::append(QStringLiteral("13900000001"), MemoStore::memo("别人的", "x", 1));
        Global::openActivity<MemoActivity>();
        QVERIFY(Global::activity<MemoActivity>()->listView()->getAllData().isEmpty());
    }

    void anUnreadableListIsKeptAside() {
        ScreenFixture f("teacher1");
        QVERIFY(f.start());
        const QString mobile = f.user().mobile;
        // The string and the array are never closed, so parse() refuses the text, as it would
        // after a write that broke off.
        const QString damaged = QStringLiteral("[{\"title\":\"旧备忘\",\"content\":\"半截");
        ShareObjectManager::update(MemoStore::key(mobile), damaged);
        Global::openActivity<MemoActivity>();
        auto *list = Global::activity<MemoActivity>();
        // Unreadable text shows as an empty list; opening the screen does not fail on it.
        QVERIFY(list->listView()->getAllData().isEmpty());

        // The capture starts after the list was opened, so the line that names the damaged key
        // must come from the save.
        DebugLogCapture log;
        f.tapOn(list->addButton());
        writeMemo(f, QStringLiteral("新的"), QStringLiteral("内容"));
        // The list starts afresh with the new memo, and the old text moves unchanged to the
        // damaged key.
        QCOMPARE(field(list->listView()->getAllData(), "title"), QStringList({"新的"}));
        QCOMPARE(ShareObjectManager::read(MemoStore::damagedKey(mobile)).toString(), damaged);
        QVERIFY(log.contains(MemoStore::damagedKey(mobile)));
        // The next save leaves the kept text alone.
        f.tapOn(list->addButton());
        writeMemo(f, QStringLiteral("再一条"), QStringLiteral("内容"));
        // Two saves, two memos: the second one was added to a readable list, so nothing had to be
        // moved aside again.
        QCOMPARE(MemoStore::read(mobile).size(), 2);
        QCOMPARE(ShareObjectManager::read(MemoStore::damagedKey(mobile)).toString(), damaged);
    }
};

QTEST_MAIN(TestMemos)
#include "tst_memos.moc"
