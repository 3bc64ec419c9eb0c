#pragma once

#include "ClassPhotoBrowserParam.h"

#include "shell/BaseActivity.h"

#include <QJsonArray>
#include <QStringList>

class MiListView;
class MiText;

// "相册浏览": an album's pictures as square thumbnails, three to a row; a thumbnail opens the
// full-screen viewer there. Opened from the class's list, the "more" button sends the album
// to friends; opened from a share in a chat, it is not offered.
class ClassPhotoBrowserActivity : public BaseActivity {
    Q_OBJECT
public:
    ClassPhotoBrowserActivity();
    void init() override;

    // The pictures cut into rows of three, each picture {url, index}; the last row holds
    // what is left.
    static QJsonArray gridRows(const QStringList &images);

    const QStringList &images() const { return m_images; }
    MiListView *listView() const { return _list; }
    MiText *albumTitle() const { return _albumTitle; }
    MiUI *moreButton() const { return _more; }

private:
    void openPicture(MiEvent &e);
    void showMore();

    ClassPhotoBrowserParam m_album;
    QStringList m_images;
    MiText *_albumTitle = nullptr;
    MiListView *_list = nullptr;
    MiUI *_more = nullptr;
};
