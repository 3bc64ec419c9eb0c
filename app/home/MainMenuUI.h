#pragma once

#include "toolkit/MiUI.h"

class MiImage;
class MiText;

// One round icon button of the home menu: the picture over its caption, a quarter of the
// screen wide; the whole cell takes the tap.
class MainMenuUI : public MiUI {
    Q_OBJECT
public:
    MainMenuUI(const QString &picture, const QString &caption, QGraphicsItem *parent = nullptr);

    // Replaces the picture and the caption.
    void change(const QString &picture, const QString &caption);

    QString picture() const { return m_picture; }
    QString captionText() const;
    MiImage *image() const { return _img; }
    MiText *caption() const { return _caption; }

private:
    QString m_picture;
    MiImage *_img = nullptr;
    MiText *_caption = nullptr;
};
