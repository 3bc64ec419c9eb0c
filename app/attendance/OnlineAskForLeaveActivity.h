#pragma once

#include "shell/BaseActivity.h"

class FormFieldUI;
class MiButton;
class MiText;
class NativeFieldUI;
class NativeText;

// A leave request for one child, "在线请假": the leave type, the first and the last day, and
// the reason in a six-line native text area. The dates keep their values between openings;
// a request the server refuses keeps the form and its reason, with the server's message.
class OnlineAskForLeaveActivity : public BaseActivity {
    Q_OBJECT
public:
    static constexpr int ReasonLines = 6;

    // The type code of a position in AskForLeaveTypeDialog (病假 2, 事假 1, 其他 0); -1 for
    // a position it does not have.
    static int typeCode(int position);

    OnlineAskForLeaveActivity();
    void init() override;

    int type() const { return _type; }
    int childId() const { return m_childId; }
    FormFieldUI *typeField() const { return _typeField; }
    FormFieldUI *startField() const { return _startField; }
    FormFieldUI *endField() const { return _endField; }
    NativeFieldUI *reasonBox() const { return _reason; }
    // The reason's native field of this opening.
    NativeText *reasonText() const;
    MiButton *submitButton() const { return _submit; }

protected:
    void onDispose() override;

private:
    void chooseType();
    void submit();

    int _type = -1;
    int m_childId = 0;
    bool m_sending = false;
    FormFieldUI *_typeField = nullptr;
    FormFieldUI *_startField = nullptr;
    FormFieldUI *_endField = nullptr;
    NativeFieldUI *_reason = nullptr; // the native area _cText, a new one each opening
    MiButton *_submit = nullptr;
};
