#include "LoadingUI.h"

#include "Global.h"
#include "ShellTimings.h"

#include "toolkit/MiText.h"
#include "toolkit/Stage.h"

LoadingUI::LoadingUI() : MiUI(0.5, 0.1, Palette::Text, -1, 1, 0.03, 0.8) {
    m_text = addText(QStringLiteral("加载中..."), 0.04, Palette::White);
    m_autoClose.setSingleShot(true);
    connect(&m_autoClose, &QTimer::timeout, this, &LoadingUI::hide);
}

void LoadingUI::show(const QString &text, bool autoClose) {
    if (Stage *stage = Global::stage())
        stage->putOnTop(this);
    m_text->setText(text);
    setSize(m_text->width() + Global::calW(0.06), m_text->height() + Global::calH(0.04));
    m_text->setHorizontalCenter();
    m_text->setVerticalCenter();
    MiUI::update();
    setHorizontalCenter();
    setY(Global::stageHeight() - height() - Global::calH(0.05));

    m_autoClose.stop();
    if (autoClose)
        m_autoClose.start(ShellTimings::current().msgAutoCloseMs);
}

void LoadingUI::hide() {
    m_autoClose.stop();
    Stage::removeFromDisplay(this);
}
