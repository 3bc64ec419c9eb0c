/*
 * Lists the selected class's albums and opens one in the album browser. Unlike the notice list, it
 * hands the server's rows to the list view as they came, and open reads the album from the tapped
 * row, so its keys are the server's own.
 */
#include "ClassPhotoActivity.h"

#include "AddClassPhotoActivity.h"
#include "ClassPhotoBrowserActivity.h"
#include "ClassPhotoViewAdapter.h"

#include "net/api/ClassNewsApi.h"
#include "shell/Global.h"
#include "shell/JsonFields.h"

ClassPhotoActivity::ClassPhotoActivity()
    : ClassListActivity([] { return new ClassPhotoViewAdapter(); }) {}

void ClassPhotoActivity::init() {
    ClassListActivity::init();
    // The opener chooses the title, so it is read from the parameter on each opening.
    setTitle(ClassPhotoParam::fromParam(param).title);
}

void ClassPhotoActivity::load() {
    ClassNewsApi::getAlbumList(Global::v_selectedClass(), listView()->pageIndex,
                               listView()->pageSize)
        .send(openingGuard(), [this](const ApiAnswer<ApiList<Album>> &answer) {
            // A refusal brings no albums; a failure leaves the list as it was.
            if (!answer.failed())
                showPage(answer->total, answer->json);
        });
}

void ClassPhotoActivity::add() {
    Global::openActivity<AddClassPhotoActivity>();
}

void ClassPhotoActivity::open(int position) {
    const QJsonObject album = listView()->getData(position).toObject();
    ClassPhotoBrowserParam p;
    p.id = JsonFields::integer(album, "id");
    p.title = JsonFields::text(album, "title");
    p.cover = JsonFields::text(album, "cover");
    // Tells the browser to use the selected class and to offer its "more" button; no class id
    // needs to travel.
    p.type = ClassPhotoBrowserParam::FromList;
    Global::openActivity<ClassPhotoBrowserActivity>(p.toParam());
}
