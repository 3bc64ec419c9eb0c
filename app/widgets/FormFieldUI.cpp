/*
 * Builds form fields of two kinds on one frame of caption and box: a choice holds a value label,
 * an input holds a text input, and the other pointer stays null. The methods tell the kinds apart
 * by these pointers. A date field is a choice whose tap opens the picker; its date lives only as
 * the label's text, written by dateText() and read back by parseDate(). setValue() and
 * showPrompt() switch a choice between its two states and keep m_hasValue in line with what is
 * shown.
 */
#include "FormFieldUI.h"

#include "dialogs/SelectCalendarDialog.h"
#include "shell/Global.h"

#include "toolkit/MiImage.h"
#include "toolkit/MiText.h"
#include "toolkit/MiTextInput.h"
#include "toolkit/ToolkitContext.h"

namespace {
constexpr double kMarker = 0.04;
} // namespace

FormFieldUI::FormFieldUI(const QString &caption, const FieldStyle &style)
    : MiUI(style.width, 0.01), m_style(style) {
    m_caption = Styles::text(this, caption, style.caption);
    m_box = addUI(style.width, style.height, Palette::White, Palette::Border, 1, style.corner);
    // The box starts below the caption's real height, so the caption has to be created first.
    m_box->setY(m_caption->height() + Mi::calH(style.captionGap));
    // The whole field is as tall as caption, gap and box.
    setSize(m_box->width(), m_box->y() + m_box->height());
    update();
}

FormFieldUI *FormFieldUI::choice(const QString &caption, const QString &prompt,
                                 const FieldStyle &style) {
    auto *field = new FormFieldUI(caption, style);
    field->m_prompt = prompt;
    field->m_value = Styles::text(field->m_box, prompt, style.value);
    field->m_value->setLocationX(style.valueX);
    field->m_marker = field->m_box->addImage(kMarker, kMarker, MiImage::FitWidth);
    field->m_marker->setDrawable(QStringLiteral("drawable_ic_select_static"));
    field->m_marker->setToParentRight();
    field->m_marker->setToParentBottom();
    field->m_box->setButtonMode(true);
    field->m_box->setName(QStringLiteral("choice"));
    field->m_box->clickFunc = [field](MiEvent &) {
        if (field->tapFunc)
            field->tapFunc();
    };
    // Gives the label its placeholder colour and centring, which creating it with the value style
    // did not.
    field->showPrompt();
    return field;
}

FormFieldUI *FormFieldUI::input(const QString &caption, const FieldStyle &style, bool numOnly) {
    auto *field = new FormFieldUI(caption, style);
    // m_value stays null here, so setValue() and showPrompt() do nothing on an input field and
    // date() gives none.
    field->m_input =
        field->m_box->addTextInput(QString(), style.value.size, style.value.color, numOnly);
    // valueX is left free on both sides, hence twice.
    field->m_input->changeSize(style.width - 2 * style.valueX, style.height * 0.8);
    field->m_input->setLocationX(style.valueX);
    field->m_input->setVerticalCenter();
    return field;
}

FormFieldUI *FormFieldUI::date(const QString &caption, const QDate &initial,
                               const FieldStyle &style) {
    FormFieldUI *field = choice(caption, QString(), style);
    // Replaces the empty prompt at once, so a date field has a value from the start.
    field->setDate(initial);
    field->tapFunc = [field] {
        Global::showDialog<SelectCalendarDialog>([field](const QVariantList &args) {
            // The picker's arguments are read as year, month and day in that order; a missing one
            // counts as 0.
            field->setDate(
                QDate(args.value(0).toInt(), args.value(1).toInt(), args.value(2).toInt()));
        });
    };
    return field;
}

qreal FormFieldUI::stack(MiUI *parent, std::initializer_list<FormFieldUI *> fields, qreal y,
                         double gap) {
    // With y = 10, two fields 50 pixels high and a gap of 5 pixels, the fields start at 10 and 65
    // and the result is 120, ready for whatever follows.
    for (FormFieldUI *field : fields) {
        parent->addChild(field);
        field->setHorizontalCenter();
        field->setY(y);
        y += field->height() + Global::calH(gap);
    }
    return y;
}

QString FormFieldUI::dateText(const QDate &date) {
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

std::optional<QDate> FormFieldUI::parseDate(const QString &text) {
    const QStringList parts = text.split(QLatin1Char('-'));
    // A negative year brings its own dash: "-1-3-5" splits into four parts and is refused.
    if (parts.size() != 3)
        return std::nullopt;
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Three numbers need not make a date: "2016-2-30" gets this far and fails the validity check.
    const QDate date(numbers[0], numbers[1], numbers[2]);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// An invalid date has year, month and day 0, so it shows as "0-0-0", which date() reads back as
// none.
void FormFieldUI::setDate(const QDate &date) {
    setValue(dateText(date));
}

std::optional<QDate> FormFieldUI::date() const {
    return m_value ? parseDate(m_value->text()) : std::nullopt;
}

void FormFieldUI::setValue(const QString &text) {
    if (!m_value)
        return;
    m_hasValue = true;
    m_value->setText(text);
    m_value->setColor(m_style.value.color);
    // Centred again, as the new text may change the label's size.
    m_value->setVerticalCenter();
}

void FormFieldUI::showPrompt() {
    if (!m_value)
        return;
    m_hasValue = false;
    m_value->setText(m_prompt);
    m_value->setColor(m_style.placeholderColor);
    m_value->setVerticalCenter();
}

QString FormFieldUI::value() const {
    if (m_input)
        return m_input->text();
    // m_hasValue is set only by setValue() once it has found a label, so m_value is not null when
    // it is read here.
    return m_hasValue ? m_value->text() : QString();
}
