/*
 * Lays out the box, the text line and the two buttons once in the constructor, then fills in the
 * text at each showing. paramFor packs the version into the map that init unpacks from param, so
 * both must use the same "version" key.
 */
#include "NewVersionDialog.h"

#include "shell/Styles.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiText.h"

namespace {
constexpr double kWidth = 0.7;
constexpr double kHeight = 0.2;
} // namespace

NewVersionDialog::NewVersionDialog() : BaseDialog(kWidth, kHeight) {
    MiUI *box = addUI(kWidth, kHeight, Palette::White, Palette::Border);
    _text = Styles::text(box, QString(), {0.05, Palette::Text});
    _text->setLocationY(0.04);

    _update = Styles::button(box, QStringLiteral("更新"), Styles::DialogButton);
    _update->setName(QStringLiteral("update"));
    _update->setX(0);
    _update->setToParentBottom();
    // No store page or download address exists: the dialog stays as it is.
    _update->clickFunc = [](MiEvent &) {};

    _cancel = Styles::button(box, QStringLiteral("取消"), Styles::DialogButton);
    _cancel->setName(QStringLiteral("cancel"));
    _cancel->setToParentRight();
    _cancel->setToParentBottom();
    _cancel->clickFunc = [this](MiEvent &) { close(); };
}

QVariantMap NewVersionDialog::paramFor(const QString &version) {
    return {{QStringLiteral("version"), version}};
}

QString NewVersionDialog::question(const QString &version) {
    return QStringLiteral("发现新版本") + version + QStringLiteral(",是否更新？");
}

void NewVersionDialog::init() {
    // A param without the key gives an empty string, and the question is then shown with no
    // version in it.
    _text->setText(question(param.toMap().value(QStringLiteral("version")).toString()));
    // Centred only here, because the constructor had an empty text to place.
    _text->setHorizontalCenter();
}
