#pragma once

#include "MiEventTarget.h"
#include "MiPlaceable.h"
#include "Palette.h"

#include <QGraphicsObject>

class MiButton;
class MiCheckBox;
class MiImage;
class MiText;
class MiTextInput;

// The one base element: a rectangle of a logical size that may paint a background and a
// border, holds children, places itself and acts as a tap target. Sizes given to the
// constructor and the factories are screen fractions; setSize takes pixels.
//
// Pointer events reach an element where it paints (its fill, even at alpha 0, or its border)
// or where one of its children paints; routing is done by the Stage.
class MiUI : public QGraphicsObject, public MiEventTarget, public MiPlaceable {
    Q_OBJECT
public:
    explicit MiUI(double w, double h, int bgColor = -1, int borderColor = -1,
                  int borderThickness = 1, double ellipse = 0, double bgAlpha = 1,
                  QGraphicsItem *parent = nullptr);
    ~MiUI() override;

    qreal width() const override { return _w; }
    qreal height() const override { return _h; }

    // Paints again with the current size and colours.
    void update();
    // Logical size in pixels; does not paint again.
    void setSize(qreal w, qreal h);
    void setBackground(int color);
    void setBorderColor(int color);
    // Border colour, thickness and corner size (pixels) at once, then paints again.
    void setBorder(int color, int thickness, qreal ellipse);
    int bgColor() const { return _bgColor; }
    int borderColor() const { return _borderColor; }
    int borderThickness() const { return _borderThickness; }
    qreal ellipse() const { return _ellipse; }
    qreal bgAlpha() const { return _bgAlpha; }
    // Whether anything is painted now (and so whether the element takes pointer events).
    bool paintsSomething() const { return m_painted.bg >= 0 || m_painted.border >= 0; }
    // The local rectangle every pixel of which this element paints in an opaque colour
    // (empty when there is none): what lies under it need not be drawn.
    QRectF opaqueBox() const;

    enum { Type = UserType + 1 };
    int type() const override { return Type; }

    QString name() const { return objectName(); }
    void setName(const QString &name) { setObjectName(name); }
    qreal alpha() const { return opacity(); }
    void setAlpha(qreal a) { setOpacity(a); }

    // Factories: the child is added on top of the existing children and returned.
    MiUI *addUI(double w, double h, int bgColor = -1, int borderColor = -1, int borderThickness = 1,
                double ellipse = 0, double bgAlpha = 1);
    MiImage *addImage(double w = 1, double h = 1, int scaleType = 1);
    MiText *addText(const QString &t, double size, int color);
    MiTextInput *addTextInput(const QString &t, double size, int color, bool numOnly = false);
    MiButton *addButton(const QString &text, double w, double h, int bgColor = Palette::Accent,
                        int borderColor = -1, int borderThickness = 1, double ellipse = 0.02);
    MiCheckBox *addCheckBox(double size, const QString &text);

    // Adds an item on top of the children (an item already here moves to the top).
    template <typename T> T *addChild(T *child) {
        addChildItem(child);
        return child;
    }
    void addChildItem(QGraphicsItem *child);
    // Takes a child off the display; the caller owns it afterwards.
    void removeChild(QGraphicsItem *child);

    // Empties the subtree: children are removed from the bottom-most up, each MiUI child
    // emptied first, and destroyed unless kept (see keep()). The own painting stays.
    virtual void clear();
    // Marks an item as owned by someone else (a pool), so clear() only takes it off.
    static void keep(QGraphicsItem *item, bool kept = true);
    static bool isKept(const QGraphicsItem *item);
    // Marks an item as a built-in part of its widget (a button's label, an image's bitmap):
    // clear() on the widget leaves it in place.
    static void markPart(QGraphicsItem *item);
    static bool isPart(const QGraphicsItem *item);

    // Pressed look on pointer-down and clickFunc on a tap (no move beyond 10 pixels).
    void setButtonMode(bool b = true);
    bool buttonMode() const { return m_buttonMode; }
    std::function<void(MiEvent &)> clickFunc;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget = nullptr) override;

protected:
    QGraphicsItem *placedItem() override { return this; }

    // The construction fractions.
    double wf;
    double hf;

    qreal _w = 0;
    qreal _h = 0;
    int _bgColor = -1;
    int _borderColor = -1;
    int _borderThickness = 1;
    qreal _ellipse = 0;
    qreal _bgAlpha = 1;

private:
    void onButtonDown(MiEvent &e);
    void onButtonRelease(MiEvent &e);
    void onButtonClick(MiEvent &e);
    QRectF paintedRect() const;

    // What was painted last; setSize alone does not change it.
    struct Painted {
        qreal w = 0, h = 0;
        int bg = -1, border = -1, thickness = 1;
        qreal ellipse = 0, alpha = 1;
    } m_painted;
    bool m_buttonMode = false;
};
