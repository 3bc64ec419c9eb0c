#pragma once

#include "shell/BaseActivity.h"

class FormFieldUI;
class MiButton;

// The absence query, per day or per child: a class of the user and a date range. The class
// is chosen again at every opening; the dates stay. A query the server refuses leaves the
// form as it was, with the server's message.
class AbSenceActivity : public BaseActivity {
    Q_OBJECT
public:
    AbSenceActivity();
    void init() override;

    int type() const { return m_type; }
    int classIndex() const { return _classIndex; }
    FormFieldUI *classField() const { return _classText; }
    FormFieldUI *startField() const { return _startText; }
    FormFieldUI *endField() const { return _endText; }
    MiButton *submitButton() const { return _submit; }

signals:
    // A query has been answered, whatever the answer.
    void answered();

private:
    void chooseClass();
    void submit();

    int m_type = 1;
    int _classIndex = -1;
    bool m_sending = false;
    FormFieldUI *_classText = nullptr;
    FormFieldUI *_startText = nullptr;
    FormFieldUI *_endText = nullptr;
    MiButton *_submit = nullptr;
};
