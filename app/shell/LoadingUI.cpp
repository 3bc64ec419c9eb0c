/*
 * Shows one message box on the stage and keeps a picture of it above a native view. Both show and
 * hide end in keepAboveNativeView, which looks at the current display state and creates, refreshes
 * or hides the copy. The copy is a still image, so it has to be taken again after each change to
 * the overlay.
 */
#include "LoadingUI.h"

#include "Global.h"
#include "ShellTimings.h"

#include "toolkit/MiText.h"
#include "toolkit/Stage.h"

#include <QLabel>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace {

// Paints an item and its children as the scene would, at the painter's origin.
void paintTree(QPainter &painter, QGraphicsItem *item) {
    if (!item->isVisible())
        return;
    painter.save();
    // Opacity multiplies down the tree: a child at 0.5 in a parent at 0.5 is painted at 0.25.
    painter.setOpacity(painter.opacity() * item->opacity());
    QStyleOptionGraphicsItem option;
    option.exposedRect = item->boundingRect();
    item->paint(&painter, &option, nullptr);
    for (QGraphicsItem *child : item->childItems()) {
        painter.save();
        painter.translate(child->pos());
        paintTree(painter, child);
        painter.restore();
    }
    painter.restore();
}

} // namespace

LoadingUI::LoadingUI() : MiUI(0.5, 0.1, Palette::Text, -1, 1, 0.03, 0.8) {
    m_text = addText(QStringLiteral("加载中..."), 0.04, Palette::White);
    m_autoClose.setSingleShot(true);
    connect(&m_autoClose, &QTimer::timeout, this, &LoadingUI::hide);
}

void LoadingUI::show(const QString &text, bool autoClose) {
    if (Stage *stage = Global::stage())
        stage->putOnTop(this);
    ++m_shown;
    m_text->setText(text);
    // The box is sized from its text, so the text must be set first, and centring must wait for
    // the new size.
    setSize(m_text->width() + Global::calW(0.06), m_text->height() + Global::calH(0.04));
    m_text->setHorizontalCenter();
    m_text->setVerticalCenter();
    MiUI::update();
    setHorizontalCenter();
    setY(Global::stageHeight() - height() - Global::calH(0.05));

    // A timer left from the previous message would close this one too early.
    m_autoClose.stop();
    if (autoClose)
        m_autoClose.start(ShellTimings::current().msgAutoCloseMs);
    keepAboveNativeView();
}

void LoadingUI::hide() {
    m_autoClose.stop();
    Stage::removeFromDisplay(this);
    keepAboveNativeView();
}

QImage LoadingUI::picture() const {
    // Rounding up keeps a fractional edge, 200.3 becoming 201; the label's geometry rounds its
    // size the same way.
    QImage image(qCeil(width()), qCeil(height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintTree(painter, const_cast<LoadingUI *>(this));
    return image;
}

void LoadingUI::keepAboveNativeView() {
    Stage *stage = Global::stage();
    QWidget *view = Global::curNativeView();
    const bool needed = stage && stage->isOnDisplay(this) && view && view->isVisible();
    if (!needed) {
        if (m_copy)
            m_copy->hide();
        return;
    }
    // The label belongs to the viewport, which may delete it; the QPointer then reads null and a
    // new one is made. A label on a former viewport is replaced.
    if (!m_copy || m_copy->parentWidget() != stage->viewport()) {
        delete m_copy.data();
        m_copy = new QLabel(stage->viewport());
        // Taps go to what lies below, as they do through the overlay itself.
        m_copy->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_copy->setAttribute(Qt::WA_TranslucentBackground);
        m_copy->setObjectName(QStringLiteral("messageCopy"));
    }
    m_copy->setPixmap(QPixmap::fromImage(picture()));
    m_copy->setGeometry(
        QRect(QPoint(qRound(x()), qRound(y())), QSize(qCeil(width()), qCeil(height()))));
    m_copy->show();
    // A native view attached after the label was created would otherwise cover it.
    m_copy->raise();
}

QLabel *LoadingUI::nativeCopy() const {
    return m_copy && m_copy->isVisible() ? m_copy.data() : nullptr;
}
