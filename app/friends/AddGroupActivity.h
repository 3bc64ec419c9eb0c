#pragma once

#include "shell/BaseActivity.h"

class MiButton;
class MiTextInput;

// "创建群": names and creates a group of the user's own, then shows the group list again.
class AddGroupActivity : public BaseActivity {
    Q_OBJECT
public:
    static constexpr int MaxTitle = 30;

    AddGroupActivity();
    void init() override;

    // What is wrong with a name ("" when nothing): empty or blank, or too long.
    static QString checkTitle(const QString &title);
    void create();

    MiTextInput *titleInput() const { return _title; }
    MiButton *createButton() const { return _create; }

private:
    MiTextInput *_title = nullptr;
    MiButton *_create = nullptr;
};
