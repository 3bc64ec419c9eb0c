// Class notices and photo albums end to end: a teacher posts and creates through the forms
// with pictures from the gallery double, against the in-process platform server; parents
// read; an album travels to a friend by chat and opens there.
#include "ScreenFixture.h"

#include "server/ChatServer.h"
#include "server/Database.h"
#include "server/DemoPictures.h"
#include "server/OfflineStore.h"

#include "albums/AddClassNoticeActivity.h"
#include "albums/AddClassPhotoActivity.h"
#include "albums/ArticleActivity.h"
#include "albums/ClassNoticeActivity.h"
#include "albums/ClassPhotoActivity.h"
#include "albums/ClassPhotoBrowserActivity.h"
#include "albums/ClassPhotoBrowserViewAdapter.h"
#include "albums/ClassPhotoLookActivity.h"
#include "albums/ClassPhotoViewAdapter.h"
#include "chat/ChatActivity.h"
#include "chat/ChatImage.h"
#include "chat/ChatMessageCell.h"
#include "contacts/PhoneCell2UI.h"
#include "contacts/PhoneUI.h"
#include "device/AddPhotoUI.h"
#include "device/ImageBrowseDialog.h"
#include "dialogs/SelectClassPhotoDialog.h"
#include "dialogs/SelectPhotoToDialog.h"
#include "friends/SelectFriendActivity.h"
#include "home/MainActivity.h"
#include "messages/MessageFragment.h"
#include "messages/MessageViewAdapter.h"
#include "net/SocketAliveManager.h"
#include "shell/DataManager.h"
#include "web/WebViewActivity.h"
#include "widgets/CoverImageUI.h"
#include "widgets/FormFieldUI.h"
#include "widgets/NativeFieldUI.h"
#include "widgets/PhotoSlotsUI.h"

#include "toolkit/FrameSource.h"
#include "toolkit/MiButton.h"
#include "toolkit/MiCheckBox.h"
#include "toolkit/MiImage.h"
#include "toolkit/MiListView.h"
#include "toolkit/MiLoaderImage.h"
#include "toolkit/MiText.h"
#include "toolkit/MiTextInput.h"
#include "toolkit/NativeText.h"
#include "toolkit/Stage.h"
#include "toolkit/ToolkitContext.h"

#include <QBrush>
#include <QFile>
#include <QGraphicsRectItem>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Called below without an object, so contactRow is a static member. It takes the contact panel, a
// name and a group, and its result is null while no such row is there.
constexpr auto contact = &ScreenFixture::contactRow;

// Pictures as a camera roll holds them: files of drawn scenes, each different.
struct CameraRoll {
    // The folder and its files go when the roll is destroyed, so a roll must stay in scope until
    // the forms have read and uploaded what it handed out.
    QTemporaryDir dir;
    // The seed gives both the file name and the drawing: seed 31 is IMG_31.png, and the same seed
    // again rewrites the same file. The path comes back even if the file could not be opened for
    // writing.
    QString picture(int seed) {
        const QString path = dir.filePath(QString("IMG_%1.png").arg(seed));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(DemoPictures::png(seed, 640, 480));
        return path;
    }
    // A file the gallery can deliver but no picture decoder accepts. Every call returns the same
    // path, so two slots filled from it hold the same file.
    QString notAPicture() {
        const QString path = dir.filePath("notes.txt");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("not a picture at all");
        return path;
    }
};

// A slot's tap, "相册" in the dialog, and the gallery delivering the file.
bool pick(ScreenFixture &f, AddPhotoUI *slot, const QString &file) {
    // Each step depends on the one before: the tap has to raise the dialog, and its first row has
    // to open the gallery double, or the pick is given up with false. The slot takes the file in
    // later, so the last step waits until its source is set and returns false if that does not
    // happen in time.
    f.tapOn(slot);
    auto *dialog = Global::dialog<ImageBrowseDialog>();
    if (Global::currentDialog() != dialog)
        return false;
    f.tapOn(dialog->listView()->cellAt(0));
    if (!f.pictures.gallery->isOpen())
        return false;
    f.pictures.gallery->deliver(file);
    return QTest::qWaitFor([slot] { return bool(slot->source); });
}

// Reads the list's data and not its cells, so the result does not depend on which rows are built.
// A record without a title gives an empty string and keeps its place.
QStringList rowTitles(MiListView *list) {
    QStringList titles;
    for (const QJsonValue &v : list->getAllData())
        titles << v.toObject().value("title").toString();
    return titles;
}

// Asks the in-process server's database directly, so a check can tell what was stored from what
// the screen shows.
int count(ScreenFixture &f, const QString &sql) {
    return f.server().server().database()->scalar(sql).toInt();
}

// The viewer has no separate counter: its title is the position and the total, such as "1/4", or
// "0/0" for an empty album.
QString counterOf(ClassPhotoLookActivity *viewer) {
    return viewer->title();
}

// A drag across the viewer from x to x, halfway up the screen.
void swipe(ScreenFixture &f, qreal from, qreal to) {
    // One height for both ends keeps the drag purely horizontal. With from greater than to, the
    // finger moves left, which asks for the next picture.
    const qreal y = Global::stageHeight() / 2;
    f.app().drag({from, y}, {to, y});
}

} // namespace

// Every test builds its own ScreenFixture and starts it before touching a screen. Steps that wait
// for an answer from the server use the QTRY macros, while what a tap changes at once is checked
// with QCOMPARE or QVERIFY, so swapping one for the other loosens a test or makes it flaky.
class TestAlbums : public QObject {
    Q_OBJECT

private slots:
    // Follows one notice from the form through the database, the teacher's list and the server's
    // page to a parent's list and feed. The later parts look for the title written here, so the
    // steps cannot be reordered.
    void teacherPostsANoticeWithTwoPictures() {
        ScreenFixture f(ScreenFixture::chatting("teacher1"));
        QVERIFY(f.start());
        CameraRoll roll;
        auto *notices = f.open<ClassNoticeActivity>();
        QVERIFY(notices->addButton()->isVisible());
        QTRY_COMPARE(rowTitles(notices->listView()),
                     QStringList({"家长会通知", "元旦联欢活动安排", "本周体检通知"}));
        f.screenshot("notices_list");

        f.tapOn(notices->addButton());
        auto *form = Global::activity<AddClassNoticeActivity>();
        QVERIFY(form->opened());
        // Opening the form makes its text area the current native field; once the form has closed,
        // the check further down expects none to be left.
        QCOMPARE(Global::curNativeText(), form->textField()->field());
        // The checks, in order.
        f.tapOn(form->saveButton());
        QCOMPARE(ScreenFixture::shownMessage(), QString("请填写通知标题"));
        // The markup in the title is deliberate: the row has to show the tags as plain characters,
        // and the server's page has to escape them.
        const QString title = "六一<b>演出</b>安排";
        form->titleField()->textInput()->setText(title);
        f.tapOn(form->saveButton());
        QCOMPARE(ScreenFixture::shownMessage(), QString("请填写通知内容"));
        // The sentence has 28 characters, so 80 copies make 2240, cut to exactly 2000. That is
        // long enough to show both the shortening in the list and that the whole text is stored.
        const QString text = QString("六一儿童节上午九点在操场演出，请家长为孩子准备白色上衣。")
                                 .repeated(80)
                                 .left(2000);
        form->textField()->field()->setText(text);
        QVERIFY(pick(f, form->photos()->slotAt(0), roll.picture(31)));
        QVERIFY(pick(f, form->photos()->slotAt(1), roll.picture(32)));
        f.screenshot("notice_form");

        // Counted just before saving, so the check is a difference of one and does not depend on
        // how many notices the server started with.
        const int before = count(f, "SELECT COUNT(*) FROM notices");
        f.tapOn(form->saveButton());
        // The tap itself puts this message up, before any answer can arrive, hence a plain
        // comparison. It has to be read before the next wait, which lets the save go on.
        QCOMPARE(ScreenFixture::shownMessage(), QString("图片上传中..."));
        QTRY_COMPARE(ScreenFixture::topScreen(), notices);
        QVERIFY(!form->opened());
        QCOMPARE(Global::curNativeText(), nullptr);
        // The list is fetched again after the form closes. value(0) gives an empty string for a
        // list that is empty at that moment, so the wait simply tries again.
        QTRY_COMPARE(rowTitles(notices->listView()).value(0), title);
        auto *top = static_cast<MessageViewAdapter *>(notices->listView()->cellAt(0));
        QCOMPARE(top->titleText()->text(), title); // shown as text
        // The row keeps the first 26 characters and adds three dots. Here it breaks off inside the
        // first sentence, just before its last two characters.
        QCOMPARE(top->contentText()->text(), text.left(26) + "...");
        QCOMPARE(count(f, "SELECT COUNT(*) FROM notices"), before + 1);
        // The new notice is taken to be the one with the highest id, which holds as long as
        // nothing else posts between the save and this query.
        QCOMPARE(count(f, "SELECT COUNT(*) FROM notice_images WHERE notice_id ="
                          " (SELECT MAX(id) FROM notices)"),
                 2);
        // Comparable with text.size() because each character of this text is one UTF-16 unit: both
        // sides are 2000 if nothing was cut.
        QCOMPARE(count(f, "SELECT LENGTH(content) FROM notices WHERE id ="
                          " (SELECT MAX(id) FROM notices)"),
                 int(text.size()));
        f.screenshot("notices_list_new");

        // A row opens the notice's page, with a stamp that makes every opening fetch it anew.
        const int id = notices->listView()->getData(0).toObject().value("id").toInt();
        f.tapOn(notices->listView()->cellAt(0));
        auto *web = Global::activity<WebViewActivity>();
        QTRY_VERIFY(web->opened());
        QVERIFY(!Global::activity<ArticleActivity>()->opened());
        QCOMPARE(web->title(), QString("消息浏览"));
        // Only the part before the stamp can be compared, since the value after "r=" differs from
        // one opening to the next.
        QVERIFY(web->url().toString().startsWith(f.server().baseUrl() +
                                                 QString("/Wap/notice_con/id/%1?r=").arg(id)));
        web->finish();

        // The server's page of it escapes the title.
        const ServerFixture::Reply page = f.server().get(QString("/Wap/notice_con/id/%1").arg(id));
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains("六一&lt;b&gt;演出&lt;/b&gt;安排"));
        QCOMPARE(page.body.count("<img src="), 2);

        // Parents read it in the list and in their feed, and add nothing.
        QVERIFY(f.logIn("parent1"));
        Global::openActivity<ClassNoticeActivity>();
        // Checked straight after opening, without waiting: the button has to be hidden before the
        // list's answer comes in.
        QVERIFY(!notices->addButton()->isVisible());
        QTRY_COMPARE(rowTitles(notices->listView()).value(0), title);
        f.screenshot("notices_parent");
        notices->finish();
        Global::activity<MainActivity>()->selectTab(1);
        MessageFragment *feed = MessageFragment::getInstance();
        // The lambda is called inside the macro, so each retry searches the feed's current rows
        // again. Any position will do, as the feed may hold other messages too.
        QTRY_VERIFY([&] {
            for (const QJsonValue &row : feed->listView()->getAllData())
                if (row.toObject().value("title").toString() == title)
                    return true;
            return false;
        }());
    }

    void noticeWithoutPicturesAndRefusals() {
        ScreenFixture f(ScreenFixture::chatting("teacher1"));
        QVERIFY(f.start());
        auto *form = f.open<AddClassNoticeActivity>();
        // A refusal says why and keeps what was written.
        const QString tooLong(61, QChar(0x957F));
        // 61 characters, one over the limit of 60. The form lets this through and shows the upload
        // message; the refusal comes only afterwards, which is why it is waited for.
        form->titleField()->textInput()->setText(tooLong);
        form->textField()->field()->setText("明天停课一天");
        f.tapOn(form->saveButton());
        QCOMPARE(ScreenFixture::shownMessage(), QString("图片上传中..."));
        QTRY_COMPARE(ScreenFixture::shownMessage(), QString("通知标题不能超过60个字"));
        QCOMPARE(ScreenFixture::topScreen(), form);
        QCOMPARE(form->textField()->text(), QString("明天停课一天"));
        // The form has to leave its saving state after a refusal, or the second tap on save below
        // could not be expected to work.
        QVERIFY(!form->isSaving());

        // No pictures: through the upload step, with an empty list.
        form->titleField()->textInput()->setText("停课通知");
        f.tapOn(form->saveButton());
        QCOMPARE(ScreenFixture::shownMessage(), QString("图片上传中..."));
        auto *notices = Global::activity<ClassNoticeActivity>();
        // This test opened the form directly, so the list screen was not underneath it: a
        // successful save has to bring the list up itself.
        QTRY_VERIFY(notices->opened());
        QTRY_COMPARE(rowTitles(notices->listView()).value(0), QString("停课通知"));
        QCOMPARE(count(f, "SELECT COUNT(*) FROM notice_images WHERE notice_id ="
                          " (SELECT MAX(id) FROM notices)"),
                 0);

        // Opened again, the form is empty, with a new text field.
        NativeText *old = form->textField()->field();
        Global::openActivity<AddClassNoticeActivity>();
        QVERIFY(form->textField()->field() && form->textField()->field() != old);
        QCOMPARE(form->titleField()->textInput()->text(), QString());
        QCOMPARE(form->textField()->text(), QString());
    }

    void teacherCreatesAnAlbumBrowsesAndSharesIt() {
        ScreenFixture f(ScreenFixture::chatting("teacher1"));
        QVERIFY(f.start());
        CameraRoll roll;
        auto *albums = f.open<ClassPhotoActivity>(ClassPhotoParam{"班级相册"});
        QCOMPARE(albums->title(), QString("班级相册"));
        QVERIFY(albums->addButton()->isVisible());
        QTRY_COMPARE(rowTitles(albums->listView()), QStringList({"手工课作品", "秋季运动会"}));
        auto *first = static_cast<ClassPhotoViewAdapter *>(albums->listView()->cellAt(0));
        QTRY_VERIFY(!first->cover()->loader()->isLoading());
        f.screenshot("albums_list");

        f.tapOn(albums->addButton());
        auto *form = Global::activity<AddClassPhotoActivity>();
        QVERIFY(form->opened());
        QCOMPARE(form->uploadTo()->value(), QString("新建相册"));
        // Each row fills the form a little further and expects the complaint about the first thing
        // still missing: title, description, photos. The last row leaves the texts in place for
        // the real save below.
        const struct {
            const char *title;
            const char *intro;
            const char *message;
        } checks[] = {{"", "", "请填写相册标题"},
                      {"毕业照", "", "请填写相册描述"},
                      // A bar in the title travels through the share whole.
                      {"毕业照|大一班", "大一班的毕业合影", "请选择上传的照片"}};
        for (const auto &c : checks) {
            form->titleField()->textInput()->setText(c.title);
            form->textField()->field()->setText(c.intro);
            f.tapOn(form->saveButton());
            QCOMPARE(ScreenFixture::shownMessage(), QString(c.message));
        }
        // "上传到" has one choice, shown and not sent.
        f.tapOn(form->uploadTo()->box());
        auto *where = Global::dialog<SelectClassPhotoDialog>();
        QCOMPARE(Global::currentDialog(), where);
        QVERIFY(!form->textField()->field()->isVisible()); // dialogs hide the native field
        f.tapOn(where->listView()->cellAt(0));
        QVERIFY(form->textField()->field()->isVisible());
        QCOMPARE(form->uploadTo()->value(), QString("新建相册"));
        // Four pictures, because the grid holds three to a row: the fourth starts a second row
        // whose other places must stay hidden.
        for (int i = 0; i < 4; ++i)
            QVERIFY(pick(f, form->photos()->slotAt(i), roll.picture(40 + i)));
        f.screenshot("album_form");
        f.tapOn(form->saveButton());
        QTRY_COMPARE(ScreenFixture::topScreen(), albums);
        QTRY_COMPARE(rowTitles(albums->listView()).value(0), QString("毕业照|大一班"));
        QCOMPARE(albums->listView()->pageIndex, 1);
        // Taken anew, because the reload has put another album in the first row and the earlier
        // pointer need not belong to it.
        first = static_cast<ClassPhotoViewAdapter *>(albums->listView()->cellAt(0));
        QCOMPARE(first->introText()->text(), QString("大一班的毕业合影"));
        QTRY_VERIFY(!first->cover()->loader()->isLoading());
        f.screenshot("albums_list_new");

        // The grid: a full row and a row of one.
        f.tapOn(first);
        auto *browser = Global::activity<ClassPhotoBrowserActivity>();
        QVERIFY(browser->opened());
        QCOMPARE(browser->title(), QString("相册浏览"));
        QCOMPARE(browser->albumTitle()->text(), QString("毕业照|大一班"));
        QVERIFY(browser->moreButton()->isVisible());
        QTRY_COMPARE(browser->images().size(), 4);
        QCOMPARE(browser->listView()->cells().size(), 2);
        auto *row2 = static_cast<ClassPhotoBrowserViewAdapter *>(browser->listView()->cellAt(1));
        QVERIFY(row2->thumb(0)->isVisible() && !row2->thumb(1)->isVisible());
        QTRY_VERIFY(!row2->thumb(0)->loader()->isLoading());
        f.screenshot("album_grid");

        // The viewer steps through all four and snaps back at both ends.
        auto *row1 = static_cast<ClassPhotoBrowserViewAdapter *>(browser->listView()->cellAt(0));
        f.tapOn(row1->thumb(0));
        auto *viewer = Global::activity<ClassPhotoLookActivity>();
        QVERIFY(viewer->opened());
        QCOMPARE(counterOf(viewer), QString("1/4"));
        QTRY_VERIFY(!viewer->pane(ClassPhotoLookActivity::Current)->isLoading());
        f.screenshot("viewer");
        const qreal w = Global::stageWidth();
        // The drag covers 0.7 of the width, well over what turns a page, so only the lack of an
        // earlier picture can hold it at 1/4. The pane must also be back at exactly 0.
        swipe(f, w * 0.2, w * 0.9); // rightwards on the first
        QCOMPARE(counterOf(viewer), QString("1/4"));
        QCOMPARE(viewer->pane(ClassPhotoLookActivity::Current)->x(), 0.0);
        QStringList counters;
        // One swipe more than there are pictures left: three reach 4/4 and the fourth has to stay
        // there.
        for (int i = 0; i < 4; ++i) {
            swipe(f, w * 0.9, w * 0.2);
            counters << counterOf(viewer);
        }
        QCOMPARE(counters, QStringList({"2/4", "3/4", "4/4", "4/4"}));
        // Compares the address in the middle pane too, since the counter could be right while the
        // pane shows another picture.
        QCOMPARE(viewer->pane(ClassPhotoLookActivity::Current)->url(), browser->images().at(3));
        // A page turns only when the drag is longer than a third of the width. The two extra units
        // in the next swipe put it clearly past that limit.
        swipe(f, w * 0.5, w * 0.5 + w / 3); // exactly a third: back
        QCOMPARE(counterOf(viewer), QString("4/4"));
        swipe(f, w * 0.5, w * 0.5 + w / 3 + 2); // a little more: on
        QCOMPARE(counterOf(viewer), QString("3/4"));
        f.tap({w / 2, Global::stageHeight() / 2}); // a tap changes nothing
        QCOMPARE(counterOf(viewer), QString("3/4"));

        // Mid-drag: the picture and its neighbour follow the finger, frame by frame.
        FrameSource *frames = ToolkitContext::current()->frames();
        // With manual frames the panes move only on step(), so the state in mid-drag can be
        // measured. It has to be switched back after the release, or the later screens would get
        // no frames of their own.
        frames->setManual(true);
        Stage *stage = Global::stage();
        const qreal y = Global::stageHeight() / 2;
        stage->press({w * 0.8, y});
        stage->move({w * 0.45, y});
        frames->step();
        // The finger went from 0.8 to 0.45 of the width, so the picture is 0.35 to the left and
        // its neighbour starts at 1 - 0.35 = 0.65. At a width of 640 that is -224 and 416.
        QCOMPARE(viewer->pane(ClassPhotoLookActivity::Current)->x(), -w * 0.35);
        QCOMPARE(viewer->pane(ClassPhotoLookActivity::Right)->x(), w * 0.65);
        QVERIFY(viewer->pane(ClassPhotoLookActivity::Right)->isVisible());
        QTRY_VERIFY(!viewer->pane(ClassPhotoLookActivity::Right)->isLoading());
        f.screenshot("viewer_middrag");
        // 0.35 of the width is just over a third, so letting go here turns the page from 3/4 to
        // 4/4.
        stage->release({w * 0.45, y});
        frames->setManual(false);
        QCOMPARE(counterOf(viewer), QString("4/4"));
        f.tapOn(viewer->backBox());
        QVERIFY(!viewer->opened());

        // Sent to a friend: the chooser lists only those who can receive it.
        QVERIFY(f.waitForChat());
        ChatServer *chatServer = f.server().server().chatServer();
        // Only the teacher is logged in, so a message for parent1 goes to the offline store. Its
        // count is taken first to be compared after the share.
        const int waiting = chatServer->offlineStore().count("parent1");
        f.tapOn(browser->moreButton());
        auto *menu = Global::dialog<SelectPhotoToDialog>();
        QCOMPARE(Global::currentDialog(), menu);
        f.screenshot("album_more");
        f.tapOn(menu->listView()->cellAt(0));
        auto *chooser = Global::activity<SelectFriendActivity>();
        QVERIFY(chooser->opened());
        // Waiting for this row shows that the contacts have arrived. The check for an absent name
        // has to come after it, as it would hold for a list still empty.
        QTRY_VERIFY(contact(chooser->phoneUI(), "张伟", "free"));
        QVERIFY(!contact(chooser->phoneUI(), "安若曦", "class")); // no account: nobody to send to
        QVERIFY(contact(chooser->phoneUI(), "刘思雨", "class"));
        contact(chooser->phoneUI(), "张伟", "free")->checkBox()->setChecked(true, true);
        f.tapOn(chooser->confirmButton());
        QVERIFY(!chooser->opened());
        const QJsonArray own = DataManager::getChatMessageUser("parent1");
        QCOMPARE(own.last().toObject().value("Type").toInt(), 4);
        QCOMPARE(own.last().toObject().value("ReceiverName").toString(), QString("张伟"));
        const QString shared = own.last().toObject().value("Content").toString();
        // The fields are the cover's address, the album's id, a 1 and the title, parted by bars.
        // The title comes last, so the bar inside it can be kept by reading everything after the
        // third bar as the title.
        QCOMPARE(shared, browser->images().first() + "|" +
                             QString::number(
                                 albums->listView()->getData(0).toObject().value("id").toInt()) +
                             "|1|毕业照|大一班");
        QTRY_COMPARE(chatServer->offlineStore().count("parent1"), waiting + 1);

        // The friend's chat shows the album with its cover and opens it.
        QVERIFY(f.logIn("parent1"));
        // The stored message is delivered after parent1's log-in, so it is waited for, and it must
        // match the sender's text character for character.
        QTRY_VERIFY(
            !DataManager::getChatMessageUser("teacher1").isEmpty() &&
            DataManager::getChatMessageUser("teacher1").last().toObject().value("Content") ==
                shared);
        Global::openActivity<ChatActivity>(
            ChatConversation::oneToOne("teacher1", "李静").toParam());
        ChatActivity *chat = ChatActivity::getInstance();
        // The test for an empty list has to come first, since last() may not be called on one; the
        // cells appear some time after the chat opens.
        QTRY_VERIFY(!chat->cells().isEmpty() && chat->cells().last()->type() == 4);
        ChatMessageCell *cell = chat->cells().last();
        QCOMPARE(cell->caption()->text(), QString("好友相册分享"));
        QTRY_VERIFY(!cell->image()->loader()->isLoading());
        QVERIFY(cell->image()->loader()->image()->hasImage());
        f.screenshot("chat_album_cell");
        f.tapOn(cell->image());
        QVERIFY(browser->opened());
        QCOMPARE(browser->albumTitle()->text(), QString("毕业照|大一班"));
        // The same screen showed this button when the teacher came from the album list. Opened
        // from the chat by a parent, it must hide it again.
        QVERIFY(!browser->moreButton()->isVisible());
        QTRY_COMPARE(browser->images().size(), 4);
        f.screenshot("album_grid_shared");
    }

    void viewerBlackensTheBackdropWhileOpen() {
        ScreenFixture::Options o = ScreenFixture::chatting("parent1");
        // The description has to be in the options before the fixture is built from them;
        // globalBack() is then expected to return the band's rectangle.
        o.osDescription = "iPhone OS 8.1 iPhone7,2"; // a device with the backdrop band
        ScreenFixture f(o);
        QVERIFY(f.start());
        QGraphicsRectItem *back = Global::globalBack();
        QVERIFY(back);
        Global::openActivity<ClassPhotoLookActivity>(ClassPhotoLookParam{0, 0, {}}.toParam());
        auto *viewer = Global::activity<ClassPhotoLookActivity>();
        QCOMPARE(back->brush().color(), QColor(Qt::black));
        QCOMPARE(viewer->title(), QString("0/0")); // an empty album: nothing to swipe
        // With no pictures, neither the position nor the total may move, whichever way the
        // counting at the ends is done.
        swipe(f, 400, 100);
        QCOMPARE(viewer->title(), QString("0/0"));
        viewer->finish();
        // QColor::rgb() sets the alpha byte to 0xFF, so it is masked off before the comparison
        // with the palette's plain RGB value.
        QCOMPARE(back->brush().color().rgb() & 0xFFFFFF, QRgb(Palette::TitleBar));
    }

    void albumWhoseUploadsAllFailIsNotCreated() {
        ScreenFixture f(ScreenFixture::chatting("teacher1"));
        QVERIFY(f.start());
        CameraRoll roll;
        auto *form = f.open<AddClassPhotoActivity>();
        form->titleField()->textInput()->setText("春游");
        form->textField()->field()->setText("公园里的春天");
        // The slot accepts the file, since picking does not look at whether it is a picture. The
        // failure shows only when saving tries to upload it.
        QVERIFY(pick(f, form->photos()->slotAt(0), roll.notAPicture()));
        QVERIFY(pick(f, form->photos()->slotAt(1), roll.notAPicture()));
        const int before = count(f, "SELECT COUNT(*) FROM albums");
        f.tapOn(form->saveButton());
        QTRY_COMPARE(ScreenFixture::shownMessage(), QString("照片上传失败，请重新选择照片"));
        QCOMPARE(ScreenFixture::topScreen(), form);
        QCOMPARE(form->photos()->slotAt(0)->overlayText()->text(), QString("上传失败"));
        QVERIFY(form->photos()->slotAt(0)->overlay()->isVisible());
        QCOMPARE(count(f, "SELECT COUNT(*) FROM albums"), before);
        f.screenshot("album_form_failed");

        // A refusal of the album itself says why; the addresses obtained stay for the next try.
        QVERIFY(pick(f, form->photos()->slotAt(2), roll.picture(50)));
        form->titleField()->textInput()->setText(QString(61, QChar(0x957F)));
        f.tapOn(form->saveButton());
        QTRY_COMPARE(ScreenFixture::shownMessage(), QString("相册标题不能超过60个字"));
        QCOMPARE(ScreenFixture::topScreen(), form);
        // One address from the good picture; the two failed slots contribute none.
        QCOMPARE(form->photos()->addresses().size(), 1);
        QCOMPARE(count(f, "SELECT COUNT(*) FROM albums"), before);
    }

    void albumsOfEverySizeAndAPictureThatDoesNotLoad() {
        ScreenFixture f(ScreenFixture::chatting("parent2"));
        QVERIFY(f.start());
        ServerFixture &server = f.server();
        // The first picture of album 1 on the server, its path put behind the base URL. Borrowing
        // it gives the albums below a working address without any upload.
        const QString picture = server.baseUrl() + server.post("getAlbumCon", {{"id", "1"}})
                                                       .value("data")
                                                       .toObject()
                                                       .value("image")
                                                       .toArray()
                                                       .first()
                                                       .toString()
                                                       .mid(server.baseUrl().size());
        // Makes an album through the API with the given number of copies of one picture, plus a
        // broken address if there is one. Returns its id, or 0 when the answer carries none, which
        // the callers with real pictures check for.
        const auto album = [&](int pictures, const QString &broken = {}) {
            QJsonArray images;
            for (int i = 0; i < pictures; ++i)
                images.append(QString::fromLatin1(QUrl::toPercentEncoding(picture)));
            if (!broken.isEmpty())
                images.append(broken);
            // Albums are a teacher's to make.
            const QJsonObject answer =
                server.postAs("teacher1", "addAlbumCon",
                              {{"cid", "1"},
                               {"title", QString("%1张").arg(pictures)},
                               {"intro", "测试"},
                               {"image", QJsonDocument(images).toJson(QJsonDocument::Compact)},
                               {"userline", "李静"}});
            return answer.value("data").toObject().value("id").toInt();
        };
        auto *browser = Global::activity<ClassPhotoBrowserActivity>();
        // None, one, and exactly three full rows: nine pictures must give 3 rows and not an empty
        // fourth.
        const struct {
            int pictures;
            int rows;
        } sizes[] = {{0, 0}, {1, 1}, {9, 3}};
        for (const auto &s : sizes) {
            const int id = album(s.pictures);
            QVERIFY(id > 0);
            Global::openActivity<ClassPhotoBrowserActivity>(
                ClassPhotoBrowserParam{id, "相册", {}, ClassPhotoBrowserParam::FromList, 0}
                    .toParam());
            QTRY_COMPARE(browser->images().size(), s.pictures);
            QCOMPARE(browser->listView()->cells().size(), s.rows);
        }
        f.screenshot("album_grid_nine");

        // An address that leads nowhere shows the default picture.
        const int id = album(0, "http://127.0.0.1:9/gone.png");
        Global::openActivity<ClassPhotoBrowserActivity>(
            ClassPhotoBrowserParam{id, "相册", {}, ClassPhotoBrowserParam::FromList, 0}.toParam());
        // The broken address still counts as a picture of the album; only its thumbnail falls
        // back, once the loader has given up.
        QTRY_COMPARE(browser->images().size(), 1);
        auto *row = static_cast<ClassPhotoBrowserViewAdapter *>(browser->listView()->cellAt(0));
        QTRY_VERIFY(!row->thumb(0)->loader()->isLoading());
        QVERIFY(row->thumb(0)->loader()->image()->hasImage());

        // A parent adds no album; an album of another class cannot be opened as this one's.
        auto *albums = f.open<ClassPhotoActivity>(ClassPhotoParam{"班级相册"});
        QVERIFY(!albums->addButton()->isVisible());
        // Every answer takes the message overlay away: the list's first.
        QTRY_VERIFY(!albums->listView()->getAllData().isEmpty());
        // Opened only after the list has answered, so that the list's answer cannot take the
        // refusal away before it is read.
        Global::openActivity<ClassPhotoBrowserActivity>(
            ClassPhotoBrowserParam{3, "户外写生", {}, ClassPhotoBrowserParam::FromShare, 1}
                .toParam());
        QTRY_COMPARE(ScreenFixture::shownMessage(), QString("相册不存在或已被删除"));
        // The screen object is the one that showed the album before, so this also checks that the
        // former pictures are gone after a refusal.
        QVERIFY(browser->images().isEmpty());
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class.
QTEST_MAIN(TestAlbums)
#include "tst_albums.moc"
