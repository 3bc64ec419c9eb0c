#include "ClassPhotoActivity.h"

#include "AddClassPhotoActivity.h"
#include "ClassPhotoBrowserActivity.h"
#include "ClassPhotoViewAdapter.h"

#include "net/api/ClassNewsApi.h"
#include "shell/Global.h"
#include "shell/JsonFields.h"
#include "shell/Styles.h"

#include "toolkit/MiListView.h"

ClassPhotoActivity::ClassPhotoActivity() {
    _add = Styles::titleButton(_titleLayout, QStringLiteral("drawable_ic_add_fff"));
    _add->setName(QStringLiteral("add"));
    _add->clickFunc = [](MiEvent &) { Global::openActivity<AddClassPhotoActivity>(); };

    _list = addChild(new MiListView(1, Metrics::BodyHeight, true));
    _list->setLocationY(Metrics::TitleBarHeight);
    _list->setAdapter<ClassPhotoViewAdapter>();
    _list->itemClickFunc = [this](int position) { open(position); };
    _list->reloadFunc = [this] { load(); };
}

void ClassPhotoActivity::init() {
    BaseActivity::init();
    setTitle(ClassPhotoParam::fromParam(param).title);
    _add->setVisible(Global::isTeacher());
    _list->pageIndex = 1;
    load();
}

void ClassPhotoActivity::load() {
    ClassNewsApi::getAlbumList(Global::v_selectedClass(), _list->pageIndex, _list->pageSize)
        .send(openingGuard(), [this](const ApiAnswer<ApiList<Album>> &answer) {
            if (answer.failed())
                return;
            // A refusal brings no albums.
            _list->totalRows = answer->total;
            _list->displayPageButton();
            _list->removeAll();
            _list->setData(answer->json);
        });
}

void ClassPhotoActivity::open(int position) {
    const QJsonObject album = _list->getData(position).toObject();
    ClassPhotoBrowserParam p;
    p.id = JsonFields::integer(album, "id");
    p.title = JsonFields::text(album, "title");
    p.cover = JsonFields::text(album, "cover");
    p.type = ClassPhotoBrowserParam::FromList;
    Global::openActivity<ClassPhotoBrowserActivity>(p.toParam());
}
