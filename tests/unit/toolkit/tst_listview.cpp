/*
 * Tests the pooled, paged list through real taps on a stage. Each record is shown by a cell 48 px
 * high (0.05 of 960), and cells are named by position. Cells taken out of the list wait in a pool
 * for the next fill, and g_built counts constructor runs so that reuse can be told from
 * rebuilding. setData appends records, updateData matches them to existing cells by key, and
 * removeAll or clear empties the list. The list does not load pages itself: it changes pageIndex
 * and calls the owner's reloadFunc.
 */
#include "ToolkitFixture.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiListView.h"
#include "toolkit/MiMessage.h"
#include "toolkit/MiText.h"
#include "toolkit/MiViewAdapter.h"

#include <QJsonObject>
#include <QtTest>

namespace {
int g_built = 0;

// A row of 0.05 of the height showing the record's "title", with a tappable badge.
class TitleViewAdapter : public MiViewAdapter {
public:
    MiText *title;
    MiUI *badge;
    // The position of the last setView call. Tests put it back to -1 to learn whether a cell is
    // drawn again afterwards.
    int shownPosition = -1;
    TitleViewAdapter() : MiViewAdapter(1, 0.05) {
        ++g_built;
        addUI(1, 0.05, 0xFFFFFF, 0xCCCCCC);
        title = addText(QString(), 0.04, 0x333333);
        badge = addUI(0.1, 0.04, 0xF26C4F);
        badge->setToParentRight();
        badge->setName(QStringLiteral("badge"));
        badge->setButtonMode(true);
        // Hands the tap to the adapter, from where it reaches the list's innerItemClickFunc.
        badge->clickFunc = [this](MiEvent &e) { innerClick(e); };
    }
    // Called to show the record at this position. A pooled cell still holds its previous record,
    // so whatever depends on the data must be set here and not in the constructor.
    void setView(int position) override {
        shownPosition = position;
        title->setText(getData().at(position).toObject().value(QStringLiteral("title")).toString());
    }
};

// Titles are the prefix and a number from 0: records(2, "b") gives b0 and b1.
QJsonArray records(int n, const QString &prefix = QStringLiteral("row")) {
    QJsonArray list;
    for (int i = 0; i < n; ++i)
        list.append(QJsonObject{{QStringLiteral("title"), prefix + QString::number(i)}});
    return list;
}
} // namespace

class TestListView : public QObject {
    Q_OBJECT

    ToolkitFixture f;
    QStringList messages;

    // The list gets the adapter as a type, not an object, since it builds cells itself as the data
    // needs them.
    MiListView *makeList(bool showPage = false) {
        auto *list = new MiListView(1, 1, showPage);
        f.stage->putOnTop(list);
        list->setAdapter<TitleViewAdapter>();
        return list;
    }
    // The middle of the item in scene coordinates, which is what the stage's tap and press take.
    QPointF centreOf(QGraphicsItem *item) {
        return item->mapToScene(
            QRectF(0, 0, MiPlaceable::widthOf(item), MiPlaceable::heightOf(item)).center());
    }
    // The cast holds because makeList installs no other adapter class.
    TitleViewAdapter *row(MiListView *list, int position) {
        return static_cast<TitleViewAdapter *>(list->cellAt(position));
    }

private slots:
    void init() {
        f.setUp();
        g_built = 0;
        messages.clear();
        // Installed anew for each test, as messagesWithoutAHookGoToTheLog takes the hook away.
        MiMessage::install([this](const QString &text) { messages << text; });
    }
    void cleanup() { f.tearDown(); }

    void rowsAreNamedStackedAndPooled() {
        MiListView *list = makeList();
        list->setData(records(10));
        QCOMPARE(g_built, 10);
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(row(list, i)->name(), QStringLiteral("cell_%1").arg(i));
            QCOMPARE(row(list, i)->y(), i * 48.0);
            QCOMPARE(row(list, i)->title->text(), QStringLiteral("row%1").arg(i));
        }
        QCOMPARE(list->contentHeight(), 480.0);

        // Refilled with 4: the pooled rows come back, the other 6 wait unplaced.
        list->removeAll();
        QCOMPARE(list->contentHeight(), 0.0);
        list->setData(records(4, QStringLiteral("new")));
        QCOMPARE(g_built, 10);
        // The pool lists the cells in use as well as the waiting ones, so it still has 10 while 4
        // are placed.
        QCOMPARE(int(list->pool().size()), 10);
        int used = 0;
        for (MiViewAdapter *cell : list->pool()) {
            used += cell->used;
            // A cell has a parent exactly while it is in use.
            QCOMPARE(cell->parentItem() != nullptr, cell->used);
        }
        QCOMPARE(used, 4);
        QCOMPARE(row(list, 3)->title->text(), QStringLiteral("new3"));
        // 4 and not 14: removeAll dropped the earlier records along with the rows.
        QCOMPARE(list->getAllData().size(), 4);

        // A bigger page grows the pool by what is missing only.
        list->removeAll();
        list->setData(records(12));
        // Ten cells came from the pool and two were built.
        QCOMPARE(g_built, 12);
    }

    void setDataTwiceAppends() {
        MiListView *list = makeList();
        list->setData(records(3, QStringLiteral("a")));
        list->setData(records(2, QStringLiteral("b")));
        QCOMPARE(list->cells().size(), 5);
        // The second batch goes on counting where the first stopped: b0 is at 3 and b1 at 4, 192
        // px down.
        QCOMPARE(row(list, 4)->name(), QStringLiteral("cell_4"));
        QCOMPARE(row(list, 4)->title->text(), QStringLiteral("b1"));
        QCOMPARE(row(list, 4)->y(), 4 * 48.0);
        QCOMPARE(list->getData(3).toObject().value("title").toString(), QStringLiteral("b0"));
        list->removeAll();
        QVERIFY(list->pane()->childItems().isEmpty());
    }

    void removeRenumbers() {
        MiListView *list = makeList();
        list->setData(records(5));
        // Held by pointer to show that the same cell moves up from 3 to 2 instead of being
        // rebuilt.
        MiViewAdapter *third = list->cellAt(3);
        list->remove(1);
        QCOMPARE(list->cells().size(), 4);
        QCOMPARE(list->cellAt(2), third);
        QCOMPARE(third->name(), QStringLiteral("cell_2"));
        QCOMPARE(third->y(), 2 * 48.0);
        QCOMPARE(list->contentHeight(), 4 * 48.0);
        QCOMPARE(list->getAllData().size(), 5); // the data stays as it was
        list->remove(7);                        // nothing there
        QCOMPARE(list->cells().size(), 4);

        int tapped = -1;
        list->itemClickFunc = [&](int position) { tapped = position; };
        f.stage->tap(centreOf(third));
        // The tap gives the cell's present position, not the one it had when it was filled.
        QCOMPARE(tapped, 2);
    }

    void tapsAndDrags_data() {
        QTest::addColumn<int>("dy");
        QTest::addColumn<int>("expected");
        QTest::newRow("tap") << 0 << 2;
        QTest::newRow("10 px is still a tap") << 10 << 2;
        QTest::newRow("11 px is a drag") << 11 << -1;
        QTest::newRow("30 px drag") << -30 << -1;
    }
    void tapsAndDrags() {
        QFETCH(int, dy);
        QFETCH(int, expected);
        MiListView *list = makeList();
        list->setData(records(30)); // taller than the window, so drags move it
        int tapped = -1;
        list->itemClickFunc = [&](int position) { tapped = position; };
        // The press is shifted back by dy so that the release lands on the centre of row 2. That
        // row spans 96 to 144, so with dy 11 both ends, 109 and 120, lie on it: the distance alone
        // makes it a drag.
        const QPointF at = centreOf(list->cellAt(2)) - QPointF(0, dy);
        f.stage->press(at);
        f.stage->move(at + QPointF(0, dy));
        // Frames are stepped by hand here, so the move gets its frame before the release.
        f.ctx->frames()->step();
        f.stage->release(at + QPointF(0, dy));
        QCOMPARE(tapped, expected);
    }

    void innerPartsReportToTheOwner() {
        MiListView *list = makeList();
        QString inner;
        int rowTaps = 0;
        list->innerItemClickFunc = [&](MiEvent &e) { inner = e.currentName(); };
        list->itemClickFunc = [&](int) { ++rowTaps; };
        list->setData(records(3));
        f.stage->tap(centreOf(row(list, 1)->badge));
        QCOMPARE(inner, QStringLiteral("badge"));
        // The row holds the badge, so it sees the tap as well; owners that mind turn the
        // row's own button mode off.
        QCOMPARE(rowTaps, 1);
        // Back in the pool a row forgets the callbacks.
        list->removeAll();
        QVERIFY(!list->pool().front()->innerItemClick);
        QVERIFY(!list->pool().front()->clickFunc);
    }

    void paging_data() {
        QTest::addColumn<int>("totalRows");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("expectedPage");
        QTest::addColumn<int>("expectedReloads");
        QTest::addColumn<QString>("message");
        // 25 rows make 3 pages. A refused step leaves the page as it is, asks for no reload and
        // shows a message.
        QTest::newRow("next on the last") << 25 << 3 << true << 3 << 0 << "已经是最后一页啦";
        QTest::newRow("previous on the first") << 25 << 1 << false << 1 << 0 << "已经是第一页啦";
        QTest::newRow("next") << 25 << 2 << true << 3 << 1 << "";
        QTest::newRow("previous") << 25 << 3 << false << 2 << 1 << "";
        // With no rows at all both buttons do nothing, and no message appears either.
        QTest::newRow("empty list: next") << 0 << 1 << true << 1 << 0 << "";
        QTest::newRow("empty list: previous") << 0 << 1 << false << 1 << 0 << "";
        // Page 4 lies past the end of 15 rows. Next is refused as on the last page, and the index
        // is not pulled back.
        QTest::newRow("fewer rows than before") << 15 << 4 << true << 4 << 0 << "已经是最后一页啦";
    }
    void paging() {
        QFETCH(int, totalRows);
        QFETCH(int, page);
        QFETCH(bool, next);
        QFETCH(int, expectedPage);
        QFETCH(int, expectedReloads);
        QFETCH(QString, message);
        MiListView *list = makeList(true);
        int reloads = 0;
        list->reloadFunc = [&] { ++reloads; };
        list->totalRows = totalRows;
        list->pageIndex = page;
        list->displayPageButton();
        list->setData(records(10));
        // Shown for the test even where there is a single page, so the button can be tapped.
        list->pageUI()->setVisible(true);
        f.stage->tap(centreOf(next ? list->nextButton() : list->prevButton()));
        QCOMPARE(list->pageIndex, expectedPage);
        QCOMPARE(reloads, expectedReloads);
        QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList{message});
    }

    void pageStripFollowsTheRows() {
        MiListView *list = makeList(true);
        // Before a row count is known there are no pages, and the strip stays hidden.
        QCOMPARE(list->getPageNum(), 0);
        QVERIFY(!list->pageUI()->isVisible());
        list->totalRows = 10;
        list->displayPageButton();
        QVERIFY(!list->pageUI()->isVisible());
        list->totalRows = 25;
        list->displayPageButton();
        QCOMPARE(list->getPageNum(), 3);
        QVERIFY(list->pageUI()->isVisible());

        list->setData(records(10));
        QCOMPARE(list->pageUI()->y(), 480.0);
        // Ten rows of 48 and the strip, 0.13 * 960 = 124.8; the strip counts towards the
        // scrollable height.
        QCOMPARE(list->contentHeight(), 480.0 + 124.8);
        f.screenshot(QStringLiteral("listview_paged"));
        // Scrolled away from the top first, so that the check for 0 after the refill proves a
        // reset.
        list->setToBottom();
        // A new page starts at its top, with the strip under its rows.
        list->removeAll();
        list->setData(records(4));
        QCOMPARE(list->scrollY(), 0.0);
        QCOMPARE(list->pageUI()->y(), 4 * 48.0);
        list->remove(0);
        QCOMPARE(list->pageUI()->y(), 3 * 48.0);
        QCOMPARE(list->contentHeight(), 3 * 48.0 + 124.8);
        // A hidden strip still takes its place.
        list->totalRows = 4;
        list->displayPageButton();
        QVERIFY(!list->pageUI()->isVisible());
        QCOMPARE(list->contentHeight(), 3 * 48.0 + 124.8);
    }

    void clearReturnsRowsToThePool() {
        MiListView *list = makeList(true);
        list->setData(records(3));
        list->clear();
        QVERIFY(list->cells().isEmpty());
        // Unlike a hidden strip, a cleared list keeps no height at all, even with paging on.
        QCOMPARE(list->contentHeight(), 0.0);
        list->setData(records(3));
        QCOMPARE(g_built, 3);
        // After the refill the strip must be on the pane again, not only the rows.
        QCOMPARE(list->pageUI()->parentItem(), list->pane());
    }

    void messagesWithoutAHookGoToTheLog() {
        MiMessage::install({});
        MiListView *list = makeList(true);
        list->totalRows = 25;
        list->displayPageButton();
        list->setData(records(2));
        // Previous on page 1 is a refused step that produces a message; with no hook installed it
        // must not reach the list kept by the test.
        f.stage->tap(centreOf(list->prevButton()));
        QVERIFY(messages.isEmpty());
        QCOMPARE(list->pageIndex, 1);
    }

    // A keyed refresh keeps each record's row, draws again only what changed, and adds and
    // returns rows as the list grows and shrinks; taps still name the new positions.
    void keyedUpdateRedrawsOnlyWhatChanged() {
        MiListView *list = makeList();
        // The first four characters identify a record, so cccc1 and cccc2 are one record whose
        // content has changed.
        auto key = [](const QJsonObject &r) {
            return r.value(QStringLiteral("title")).toString().left(4);
        };
        auto rec = [](const QString &title) {
            return QJsonObject{{QStringLiteral("title"), title}};
        };
        list->updateData(QJsonArray{rec("aaaa1"), rec("bbbb1"), rec("cccc1")}, key);
        QCOMPARE(list->cells().size(), 3);
        auto *a = static_cast<TitleViewAdapter *>(list->cellAt(0));
        auto *b = static_cast<TitleViewAdapter *>(list->cellAt(1));
        auto *c = static_cast<TitleViewAdapter *>(list->cellAt(2));
        for (auto *row : {a, b, c})
            row->shownPosition = -1; // what is drawn from here on

        // c has a new message and moves to the top; a and b move down unchanged.
        list->updateData(QJsonArray{rec("cccc2"), rec("aaaa1"), rec("bbbb1")}, key);
        QCOMPARE(list->cellAt(0), c);
        QCOMPARE(list->cellAt(1), a);
        QCOMPARE(list->cellAt(2), b);
        QCOMPARE(c->shownPosition, 0);
        QCOMPARE(c->title->text(), QStringLiteral("cccc2"));
        // A moved cell gets a new name and place, but setView is not called again while its record
        // is unchanged.
        QCOMPARE(a->shownPosition, -1);
        QCOMPARE(b->shownPosition, -1);
        QCOMPARE(a->name(), QStringLiteral("cell_1"));
        QCOMPARE(a->y(), a->height());
        QCOMPARE(list->contentHeight(), 3 * a->height());

        // Growing takes a row from the pool; shrinking returns the ones left over.
        list->updateData(QJsonArray{rec("dddd1"), rec("cccc2"), rec("aaaa1"), rec("bbbb1")}, key);
        QCOMPARE(list->cells().size(), 4);
        QCOMPARE(list->cellAt(1), c);
        list->updateData(QJsonArray{rec("bbbb1")}, key);
        QCOMPARE(list->cells().size(), 1);
        // The only record left belongs to b, so b moves up from the last place and the other cells
        // go back to the pool.
        QCOMPARE(list->cellAt(0), b);
        QCOMPARE(list->contentHeight(), b->height());
        for (MiViewAdapter *row : list->pool())
            QCOMPARE(row->used, row == b);

        int tapped = -1;
        list->itemClickFunc = [&](int position) { tapped = position; };
        list->updateData(QJsonArray{rec("eeee1"), rec("bbbb1")}, key);
        f.stage->tap(centreOf(list->cellAt(1)));
        QCOMPARE(tapped, 1);
        // The new record takes the top, and b moves down to 1 as the same cell.
        QCOMPARE(list->cellAt(1), b);
    }
};

QTEST_MAIN(TestListView)
#include "tst_listview.moc"
