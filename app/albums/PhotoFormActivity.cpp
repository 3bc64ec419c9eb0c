/*
 * Runs the check, upload and send cycle that the posting forms share, leaving check and uploaded
 * to the subclass. save raises m_saving and starts the upload, whose callback hands the picture
 * addresses to uploaded. From there the subclass must reach sent or stopSaving, or the flag stays
 * up and further taps on the button are ignored. A subclass also has to call addPhotosAndSave
 * before init runs, since init and onDispose rely on _photos.
 */
#include "PhotoFormActivity.h"

#include "shell/Global.h"
#include "shell/Styles.h"
#include "widgets/FormFieldUI.h"
#include "widgets/NativeFieldUI.h"
#include "widgets/PhotoSlotsUI.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiText.h"
#include "toolkit/MiTextInput.h"

namespace {
constexpr double kGap = 0.02;
} // namespace

PhotoFormActivity::PhotoFormActivity(const QString &titleCaption, const QString &textCaption,
                                     unsigned lines) {
    _title = addChild(FormFieldUI::input(titleCaption));
    _title->setHorizontalCenter();
    _title->setLocationY(Metrics::TitleBarHeight + kGap);

    MiText *caption = Styles::text(this, textCaption, Styles::InputField.caption);
    caption->setX(_title->x());
    caption->setBelow(_title, kGap);
    _text = addChild(new NativeFieldUI(Metrics::FormWidth, lines));
    _text->setHorizontalCenter();
    _text->setBelow(caption, Styles::InputField.captionGap);
}

void PhotoFormActivity::addPhotosAndSave(const QGraphicsItem *above) {
    _photos = addChild(new PhotoSlotsUI());
    _photos->setBelow(above, kGap * 1.5);
    _save = Styles::button(this, QStringLiteral("保存"));
    _save->setName(QStringLiteral("save"));
    _save->setBelow(_photos, kGap * 2);
    _save->clickFunc = [this](MiEvent &) { save(); };
}

void PhotoFormActivity::init() {
    BaseActivity::init();
    // Closing the form in the middle of a save leaves the flag set, which would block saving at
    // the next opening.
    m_saving = false;
    _photos->reset();
    _title->textInput()->setText(QString());
    _text->open();
}

void PhotoFormActivity::onDispose() {
    _photos->cancel();
    _text->close();
}

QString PhotoFormActivity::titleText() const {
    return _title->textInput()->text().trimmed();
}

QString PhotoFormActivity::bodyText() const {
    return _text->text().trimmed();
}

void PhotoFormActivity::save() {
    if (m_saving)
        return; // uploading or sending already
    if (const QString problem = check(); !problem.isEmpty()) {
        Global::showMsg(problem);
        return;
    }
    // Raised only once check has passed, so a form with something missing can be saved again
    // straight away.
    m_saving = true;
    uploading();
    _photos->upload([this] { uploaded(_photos->addresses()); });
}

void PhotoFormActivity::sent(const ApiAnswer<ApiDone> &answer,
                             const std::function<void()> &opened) {
    m_saving = false;
    // Both unsuccessful branches return before finish, so the form stays open and, with the flag
    // already down, can be sent again.
    if (answer.failed())
        return;
    if (answer.refused()) {
        Global::showMsg(answer.msgOr(QStringLiteral("保存失败，请稍后再试")));
        return;
    }
    finish();
    opened();
}
