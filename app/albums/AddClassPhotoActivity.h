#pragma once

#include "PhotoFormActivity.h"

class FormFieldUI;

// "新建班级相册": an album's title, its description (five lines), where it goes ("新建相册")
// and up to four pictures, at least one of which must arrive: when every upload fails
// nothing is created and the form says so.
class AddClassPhotoActivity : public PhotoFormActivity {
    Q_OBJECT
public:
    AddClassPhotoActivity();
    void init() override;

    FormFieldUI *uploadTo() const { return _uploadTo; }

protected:
    QString check() const override;
    void uploaded(const QStringList &addresses) override;

private:
    FormFieldUI *_uploadTo = nullptr;
};
