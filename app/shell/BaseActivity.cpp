/*
 * Lays out the shared screen frame once in the constructor, then tracks openings through a
 * generation counter. init() and finish() both advance that counter, so guards taken during one
 * opening go stale at the next opening or at closing. The loading label runs on a single-shot
 * timer that ends in hideLoading().
 */
#include "BaseActivity.h"

#include "OSCheck.h"
#include "ShellTimings.h"
#include "Styles.h"

#include "toolkit/MiImage.h"
#include "toolkit/MiText.h"
#include "toolkit/Stage.h"

namespace {
constexpr int kStatusBarOffset = Metrics::StatusBarOffset;
} // namespace

BaseActivity::BaseActivity(int bgColor, bool showTitle, bool showBack) : MiLayout(1, 1, bgColor) {
    _titleLayout = addUI(1, Metrics::TitleBarHeight, Palette::TitleBar);
    // Without a title bar the bar still takes its place, invisibly.
    _titleLayout->setVisible(showTitle);

    m_title = _titleLayout->addText(QStringLiteral("Kidlark"), 0.055, Palette::White);
    m_title->setAutoSize(false);
    m_title->setSize(1, 0.044);
    m_title->setAlign(Qt::AlignHCenter);
    m_title->setVerticalCenter();

    m_backBox = Styles::tapZone(_titleLayout, Metrics::TitleButtonWidth, 0.06);
    m_backBox->setName(QStringLiteral("back"));
    m_backBox->setVerticalCenter();
    m_backIcon = m_backBox->addImage(0.03, 0.05, MiImage::FitWidth);
    m_backIcon->setDrawable(QStringLiteral("drawable_ic_back"));
    m_backIcon->setLocationX(0.05);
    m_backIcon->setVerticalCenter();
    // Goes through the virtual backClick(), so a subclass override takes effect without rewiring
    // the box.
    m_backBox->clickFunc = [this](MiEvent &e) { backClick(e); };
    m_backBox->setVisible(showBack);

    m_loading = _titleLayout->addText(QStringLiteral("加载中..."), 0.02, Palette::White);
    m_loading->setHorizontalCenter();
    m_loading->setToParentBottom(0);
    m_loading->setVisible(false);

    m_loadingTimer.setSingleShot(true);
    connect(&m_loadingTimer, &QTimer::timeout, this, &BaseActivity::hideLoading);

    if (OSCheck::isiphone6())
        setY(kStatusBarOffset);
}

void BaseActivity::init() {
    // An override must call this before taking openingGuard(); a guard taken earlier is stale at
    // once.
    m_openings.invalidate();
    _opened = true;
}

void BaseActivity::finish() {
    // Guards go stale and the screen counts as closed before onDispose() runs, so cleanup code
    // sees opened() as false.
    m_openings.invalidate();
    _opened = false;
    Stage::removeFromDisplay(this);
    onDispose();
}

void BaseActivity::setTitle(const QString &text) {
    m_title->setText(text);
    m_title->setVerticalCenter();
}

QString BaseActivity::title() const {
    return m_title->text();
}

void BaseActivity::showLoading() {
    m_loading->setVisible(true);
    // Starting a running timer restarts it, so repeated calls extend the label's time.
    m_loadingTimer.start(ShellTimings::current().loadingLabelMs);
}

void BaseActivity::hideLoading() {
    m_loading->setVisible(false);
    m_loadingTimer.stop();
}

void BaseActivity::backClick(MiEvent &) {
    finish();
}
