#pragma once

#include "PhotoFormActivity.h"

// "新建班级通知": a notice's title, its text (eight lines) and up to four pictures. While the
// pictures upload the screen says "图片上传中..."; a notice without pictures is posted with
// an empty picture list.
class AddClassNoticeActivity : public PhotoFormActivity {
    Q_OBJECT
public:
    AddClassNoticeActivity();
    void init() override;

protected:
    QString check() const override;
    void uploading() override;
    void uploaded(const QStringList &addresses) override;
};
