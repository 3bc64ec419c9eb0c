/*
 * Shows an album's pictures as a grid and leads on to the single picture view or to sharing with
 * friends. init takes the album from the parameter, empties the screen and asks for the content.
 * The addresses are kept in m_images, and the grid holds positions in that list. A tap finds its
 * picture by the number in the tapped item's name, so grid and list must be replaced together.
 */
#include "ClassPhotoBrowserActivity.h"

#include "ClassPhotoBrowserViewAdapter.h"
#include "ClassPhotoLookActivity.h"

#include "dialogs/SelectPhotoToDialog.h"
#include "friends/SelectFriendActivity.h"
#include "net/api/ClassNewsApi.h"
#include "shell/Global.h"
#include "shell/Styles.h"

#include "toolkit/MiListView.h"
#include "toolkit/MiText.h"

namespace {
constexpr double kTitleLine = 0.06;
} // namespace

ClassPhotoBrowserActivity::ClassPhotoBrowserActivity() {
    _more = Styles::titleButton(_titleLayout, QStringLiteral("drawable_ic_header_more"));
    _more->setName(QStringLiteral("more"));
    _more->clickFunc = [this](MiEvent &) { showMore(); };

    MiUI *line = addUI(1, kTitleLine, Palette::White);
    line->setLocationY(Metrics::TitleBarHeight);
    _albumTitle = line->addText(QString(), 0.045, Palette::Text);
    // A fixed box instead of one that grows with the text, so the title keeps to 0.92 of the width
    // with a margin of 0.04 on each side.
    _albumTitle->setAutoSize(false);
    _albumTitle->setSize(0.92, 0.035);
    _albumTitle->setLocationX(0.04);

    // The title line's height is taken off the list and added to its top, so the list still ends
    // where the body does.
    _list = addChild(new MiListView(1, Metrics::BodyHeight - kTitleLine));
    _list->setLocationY(Metrics::TitleBarHeight + kTitleLine);
    _list->setAdapter<ClassPhotoBrowserViewAdapter>();
    _list->innerItemClickFunc = [this](MiEvent &e) { openPicture(e); };
}

// Cuts the flat list into rows while each picture keeps its position in the whole album. With
// three to a row, seven pictures would give rows of 3, 3 and 1, the last one with index 6. An
// empty album gives no rows.
QJsonArray ClassPhotoBrowserActivity::gridRows(const QStringList &images) {
    QJsonArray rows;
    constexpr int perRow = ClassPhotoBrowserViewAdapter::PerRow;
    for (qsizetype i = 0; i < images.size(); i += perRow) {
        QJsonArray row;
        for (qsizetype j = i; j < i + perRow && j < images.size(); ++j)
            row.append(QJsonObject{{QStringLiteral("url"), images.at(j)},
                                   {QStringLiteral("index"), int(j)}});
        rows.append(row);
    }
    return rows;
}

void ClassPhotoBrowserActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("相册浏览"));
    m_album = ClassPhotoBrowserParam::fromParam(param);
    _albumTitle->setText(m_album.title);
    _albumTitle->setVerticalCenter();
    // Emptied before the request, so a tap made while waiting cannot open a picture of the album
    // shown before.
    m_images.clear();
    _list->removeAll();
    _more->setVisible(m_album.type == ClassPhotoBrowserParam::FromList);

    // An album opened from the list belongs to the selected class; one opened in another way
    // brings its own class id.
    const int cid =
        m_album.type == ClassPhotoBrowserParam::FromList ? Global::v_selectedClass() : m_album.cid;
    ClassNewsApi::getAlbumCon(m_album.id, cid)
        .send(openingGuard(), [this](const ApiAnswer<AlbumContent> &answer) {
            if (answer.failed())
                return;
            // A refusal is reported but does not return: the lines below still run and replace the
            // grid with what the answer holds. A failure has left already, with the grid still
            // empty.
            if (answer.refused())
                Global::showMsg(answer.msgOr(QStringLiteral("相册不存在或已被删除")));
            m_images = answer->images;
            _list->removeAll();
            _list->setData(gridRows(m_images));
        });
}

void ClassPhotoBrowserActivity::openPicture(MiEvent &e) {
    if (!e.currentTarget)
        return;
    bool ok = false;
    // The position is the part after the first "_" of the item's name, so a name ending in "_12"
    // with no earlier "_" gives 12. A name without a number clears ok, and the range test stops a
    // position that the present list does not have.
    const int index = e.currentTarget->name().section(QLatin1Char('_'), 1).toInt(&ok);
    if (!ok || index < 0 || index >= m_images.size())
        return;
    // The viewer gets the whole list and the tapped position, not just one address.
    Global::openActivity<ClassPhotoLookActivity>(
        ClassPhotoLookParam{int(m_images.size()), index, m_images}.toParam());
}

void ClassPhotoBrowserActivity::showMore() {
    if (m_album.type != ClassPhotoBrowserParam::FromList)
        return;
    // The callback holds its own copy, so it shares the album the dialog was opened for even if
    // init has replaced m_album since.
    const ClassPhotoBrowserParam album = m_album;
    Global::showDialog<SelectPhotoToDialog>([album](const QVariantList &args) {
        if (args.value(1).toInt() != SelectPhotoToDialog::SendToFriends)
            return;
        Global::openActivity<SelectFriendActivity>(
            SelectFriendParam::shareAlbum(album.id, Global::v_selectedClass(), album.cover,
                                          album.title)
                .toParam());
    });
}
