#pragma once

#include "shell/Styles.h"

#include "toolkit/MiUI.h"

#include <QDate>
#include <functional>
#include <initializer_list>
#include <optional>

class MiImage;
class MiText;
class MiTextInput;

// One field of a form: a caption above a white bordered box. A choice field shows its value
// (or a grey prompt until one is chosen) with the drop-down marker at the box's bottom right
// and calls tapFunc when tapped; an input field holds a single-line text input.
//
//     auto *type = addChild(FormFieldUI::choice("请假类型", "请选择请假类型"));
//     type->tapFunc = [this] { Global::showDialog<AskForLeaveTypeDialog>(...); };
//     auto *title = addChild(FormFieldUI::input("请输入标题"));
//     auto *start = addChild(FormFieldUI::date("开始日期", QDate::currentDate()));
class FormFieldUI : public MiUI {
    Q_OBJECT
public:
    static FormFieldUI *choice(const QString &caption, const QString &prompt,
                               const FieldStyle &style = Styles::SelectField);
    static FormFieldUI *input(const QString &caption, const FieldStyle &style = Styles::InputField,
                              bool numOnly = false);
    // A choice field holding a date as year-month-day without leading zeros ("2016-3-5"); a
    // tap shows the date picker (SelectCalendarDialog) and the chosen date replaces it.
    static FormFieldUI *date(const QString &caption, const QDate &initial,
                             const FieldStyle &style = Styles::SelectField);

    // Adds the fields to parent one below the other, centred, the first at y (pixels), gap
    // (a height fraction) apart; the y below the last one and its gap.
    static qreal stack(MiUI *parent, std::initializer_list<FormFieldUI *> fields, qreal y,
                       double gap);

    // "2016-3-5".
    static QString dateText(const QDate &date);
    // The date a "Y-M-D" text names; none when it names no date (a year the picker reached
    // below 1 included).
    static std::optional<QDate> parseDate(const QString &text);

    MiText *caption() const { return m_caption; }
    MiUI *box() const { return m_box; }
    // Choice fields: the value label; input fields: null.
    MiText *valueText() const { return m_value; }
    // Input fields: the text input; choice fields: null.
    MiTextInput *textInput() const { return m_input; }

    // Choice fields: shows a chosen value / the prompt again.
    void setValue(const QString &text);
    void showPrompt();
    bool hasValue() const { return m_hasValue; }
    // The chosen value, the typed text, or "" while a choice field shows its prompt.
    QString value() const;
    // Date fields: shows the date; the date shown, or none when the text is not one.
    void setDate(const QDate &date);
    std::optional<QDate> date() const;
    // Choice fields: the drop-down marker (some fields go without it).
    MiImage *marker() const { return m_marker; }

    std::function<void()> tapFunc;

private:
    FormFieldUI(const QString &caption, const FieldStyle &style);

    FieldStyle m_style;
    QString m_prompt;
    bool m_hasValue = false;
    MiText *m_caption = nullptr;
    MiUI *m_box = nullptr;
    MiText *m_value = nullptr;
    MiImage *m_marker = nullptr;
    MiTextInput *m_input = nullptr;
};
