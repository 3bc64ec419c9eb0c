#pragma once

#include "shell/BaseDialog.h"

class MiButton;
class MiText;

// Offers the version found in the version file: "发现新版本" + version + ",是否更新？", with
// "更新" (which leads nowhere yet: no store page or download address exists) and "取消".
class NewVersionDialog : public BaseDialog {
    Q_OBJECT
public:
    NewVersionDialog();

    static QVariantMap paramFor(const QString &version);
    static QString question(const QString &version);

    void init() override;

    MiText *questionText() const { return _text; }
    MiButton *updateButton() const { return _update; }
    MiButton *cancelButton() const { return _cancel; }

private:
    MiText *_text = nullptr;
    MiButton *_update = nullptr;
    MiButton *_cancel = nullptr;
};
