#pragma once

#include "net/api/ApiAnswer.h"
#include "shell/BaseActivity.h"

#include <QStringList>
#include <functional>

class FormFieldUI;
class MiButton;
class NativeFieldUI;
class PhotoSlotsUI;

// The shape of the class's posting forms (notices, albums): a title, a multi-line text and
// four photo slots above "保存". Saving checks the fields, uploads the pictures, waits
// frame by frame until no slot is uploading, and only then sends the form's one action with
// the pictures' addresses. A refused action says why and keeps everything filled in.
class PhotoFormActivity : public BaseActivity {
    Q_OBJECT
public:
    void init() override;
    void save();
    bool isSaving() const { return m_saving; }

    FormFieldUI *titleField() const { return _title; }
    NativeFieldUI *textField() const { return _text; }
    PhotoSlotsUI *photos() const { return _photos; }
    MiButton *saveButton() const { return _save; }

protected:
    PhotoFormActivity(const QString &titleCaption, const QString &textCaption, unsigned lines);
    void onDispose() override;
    // Places the slots and "保存" under the element given (the last field of the form).
    void addPhotosAndSave(const QGraphicsItem *above);

    QString titleText() const;
    QString bodyText() const;

    // The first thing missing, as the message to show; "" when the form may be saved.
    virtual QString check() const = 0;
    // Before the slots upload (a form may say that it is uploading).
    virtual void uploading() {}
    // Every slot has answered: send the action (and then call sent), or say why not.
    virtual void uploaded(const QStringList &addresses) = 0;
    // The action's answer: on success the form closes and then opened runs.
    void sent(const ApiAnswer<ApiDone> &answer, const std::function<void()> &opened);
    // Saving stopped without sending.
    void stopSaving() { m_saving = false; }

private:
    FormFieldUI *_title = nullptr;
    NativeFieldUI *_text = nullptr;
    PhotoSlotsUI *_photos = nullptr;
    MiButton *_save = nullptr;
    bool m_saving = false;
};
