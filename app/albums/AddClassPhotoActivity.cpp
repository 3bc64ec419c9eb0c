/*
 * Turns a picture form into the one for a new album by adding a destination field, requiring a
 * picture and posting the album once the uploads are over. The destination is display only, while
 * the class comes from the current selection. The answer goes to sent, which is given the album
 * list as the next screen.
 */
#include "AddClassPhotoActivity.h"

#include "ClassPhotoActivity.h"

#include "dialogs/SelectClassPhotoDialog.h"
#include "net/api/ClassNewsApi.h"
#include "shell/Global.h"
#include "shell/Session.h"
#include "widgets/FormFieldUI.h"
#include "widgets/NativeFieldUI.h"
#include "widgets/PhotoSlotsUI.h"

namespace {
const QString kNewAlbum = QStringLiteral("新建相册");
} // namespace

AddClassPhotoActivity::AddClassPhotoActivity()
    : PhotoFormActivity(QStringLiteral("相册标题"), QStringLiteral("相册描述"), 5) {
    _uploadTo = addChild(FormFieldUI::choice(QStringLiteral("上传到"), kNewAlbum));
    _uploadTo->setHorizontalCenter();
    _uploadTo->setBelow(textField(), 0.02);
    _uploadTo->tapFunc = [this] {
        // The dialog answers with the album names and the chosen index. A missing index counts as
        // 0, the first name, and an index outside the list gives an empty text.
        Global::showDialog<SelectClassPhotoDialog>([this](const QVariantList &args) {
            // Shown, not sent: every album made here is a new one.
            _uploadTo->setValue(args.value(0).toStringList().value(args.value(1).toInt()));
        });
    };
    addPhotosAndSave(_uploadTo);
}

void AddClassPhotoActivity::init() {
    PhotoFormActivity::init();
    setTitle(QStringLiteral("新建班级相册"));
    // Put back on each opening, so a choice made earlier does not linger in the field.
    _uploadTo->setValue(kNewAlbum);
}

QString AddClassPhotoActivity::check() const {
    if (titleText().isEmpty())
        return QStringLiteral("请填写相册标题");
    if (bodyText().isEmpty())
        return QStringLiteral("请填写相册描述");
    if (!photos()->hasPicture())
        return QStringLiteral("请选择上传的照片");
    return {};
}

void AddClassPhotoActivity::uploaded(const QStringList &addresses) {
    // check has already insisted on a picture, so an empty list here means that no upload arrived,
    // not that none was chosen. Saving is ended and no request is sent.
    if (addresses.isEmpty()) {
        stopSaving();
        Global::showMsg(QStringLiteral("照片上传失败，请重新选择照片"));
        return;
    }
    ClassNewsApi::addAlbumCon(Global::v_selectedClass(), titleText(), bodyText(), addresses,
                              Session::current().user().realname)
        .send(openingGuard(), [this](const ApiAnswer<ApiDone> &answer) {
            sent(answer, [] {
                // The album list takes its title bar text from its parameter, so the title has to
                // be passed along.
                Global::openActivity<ClassPhotoActivity>(
                    ClassPhotoParam{QStringLiteral("班级相册")}.toParam());
            });
        });
}
