#pragma once

#include "toolkit/MiUI.h"

class MiText;

// A round disc with a person's first character on it, in a colour that follows the name, so
// that the same person looks the same on every screen.
class AvatarUI : public MiUI {
    Q_OBJECT
public:
    // side: the diameter as a fraction of the screen width.
    explicit AvatarUI(double side, QGraphicsItem *parent = nullptr);

    void setName(const QString &name);
    MiText *glyph() const { return m_glyph; }

    // The disc's colour for a name.
    static int colorOf(const QString &name);

private:
    MiText *m_glyph = nullptr;
};
