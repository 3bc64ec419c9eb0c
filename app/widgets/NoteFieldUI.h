#pragma once

#include "toolkit/MiUI.h"
#include "toolkit/NativeText.h"

#include <QPointer>

// The multi-line text of a form: a white framed box holding a native text field of a given
// number of lines. The field is made fresh at every opening of the form (renew) and removed
// when the form closes (release); while it exists it is the current native field, which
// dialogs hide.
class NoteFieldUI : public MiUI {
    Q_OBJECT
public:
    // width: a fraction of the screen width; the height follows from the lines.
    NoteFieldUI(unsigned lines, double width, QGraphicsItem *parent = nullptr);
    ~NoteFieldUI() override;

    // An empty field in the box, registered as the current native field.
    NativeText *renew();
    // Removes the field, clears the current native field and the keyboard focus.
    void release();

    QString text() const;
    NativeText *field() const { return m_field; }

private:
    unsigned m_lines;
    QPointer<NativeText> m_field;
};
