#pragma once

#include "shell/BaseActivity.h"

class MiButton;
class MiTextInput;
class NativeFieldUI;

// A new memo: a title and a text of up to ten lines in the native text field, kept on the
// device with the time it was saved.
class AddMemoActivity : public BaseActivity {
    Q_OBJECT
public:
    AddMemoActivity();

    void init() override;
    // What "保存" does.
    void save();

    MiTextInput *titleInput() const { return _title; }
    NativeFieldUI *contentBox() const { return _content; }
    MiButton *saveButton() const { return _save; }

protected:
    void onDispose() override;

private:
    MiTextInput *_title = nullptr;
    NativeFieldUI *_content = nullptr;
    MiButton *_save = nullptr;
};
