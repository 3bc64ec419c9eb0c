/*
 * Shows the current picture in the middle one of three panes, with its neighbours one width to
 * either side, and moves all three with the pointer. A press starts the swipe in m_swipe and
 * attaches onFrame and onRelease to the stage; each frame then places the panes, and the release
 * detaches both and lets m_swipe decide on the index. The index lives in m_swipe alone, so the
 * panes must be reloaded whenever it changes.
 */
#include "ClassPhotoLookActivity.h"

#include "shell/Global.h"
#include "shell/Styles.h"

#include "toolkit/FrameSource.h"
#include "toolkit/MiImage.h"
#include "toolkit/MiLoaderImage.h"
#include "toolkit/Stage.h"

ClassPhotoLookActivity::ClassPhotoLookActivity() : BaseActivity(Palette::Black) {
    _titleLayout->setBackground(Palette::Black);
    _area = Styles::hotZone(this, 1, Metrics::BodyHeight);
    _area->setLocationY(Metrics::TitleBarHeight);
    _area->setName(QStringLiteral("viewer"));
    for (MiLoaderImage *&pane : m_panes)
        pane = _area->addChild(new MiLoaderImage(1, Metrics::BodyHeight, QString()));
    place(0);
    _area->addEvent(MiEvent::MouseDown, this, &ClassPhotoLookActivity::onPress);
}

void ClassPhotoLookActivity::init() {
    BaseActivity::init();
    // Drops handlers left attached by an unfinished swipe before m_swipe is replaced.
    stopFollowing();
    Global::changeGlobalBack(Palette::Black);
    m_param = ClassPhotoLookParam::fromParam(param);
    // The list decides; an index outside it shows the nearest picture.
    m_swipe = PhotoSwipe(int(m_param.arr.size()), m_param.cur, Global::stageWidth());
    place(0);
    loadPanes();
}

void ClassPhotoLookActivity::onDispose() {
    stopFollowing();
    Global::changeGlobalBack(Palette::TitleBar);
}

void ClassPhotoLookActivity::place(qreal x) {
    const qreal w = Global::stageWidth();
    m_panes[Left]->setX(x - w);
    m_panes[Current]->setX(x);
    m_panes[Right]->setX(x + w);
}

void ClassPhotoLookActivity::loadPanes() {
    const int i = m_swipe.index();
    const QStringList &arr = m_param.arr;
    if (!arr.isEmpty())
        m_panes[Current]->load(arr.at(i));
    // Where there is no neighbour the pane keeps whatever it had loaded before; onPress hides it
    // before it can be dragged into view.
    if (i >= 1)
        m_panes[Left]->load(arr.at(i - 1));
    if (i < m_swipe.count() - 1)
        m_panes[Right]->load(arr.at(i + 1));
    setTitle(m_swipe.counter());
}

void ClassPhotoLookActivity::onPress(MiEvent &e) {
    Stage *stage = Global::stage();
    if (!stage || m_swipe.count() == 0)
        return;
    m_swipe.press(e.stagePos.x(), m_panes[Current]->x());
    // Nothing beside the first or the last picture.
    m_panes[Left]->setVisible(!m_swipe.isFirst());
    m_panes[Right]->setVisible(!m_swipe.isLast());
    // A second press without a release in between must not make onFrame run twice per frame, hence
    // the unique connection.
    connect(stage->frames(), &FrameSource::frame, this, &ClassPhotoLookActivity::onFrame,
            Qt::UniqueConnection);
    // The release is awaited on the stage, not on the touch area, so a swipe also ends when the
    // finger has left the area.
    stage->addEvent(MiEvent::MouseUp, this, &ClassPhotoLookActivity::onRelease);
}

void ClassPhotoLookActivity::onFrame() {
    if (Stage *stage = Global::stage(); stage && m_swipe.following())
        place(m_swipe.paneAt(stage->pointerPos().x()));
}

void ClassPhotoLookActivity::onRelease(MiEvent &e) {
    const int before = m_swipe.index();
    // Has to be read before m_swipe.release, which ends the following; from then on paneAt returns
    // 0, and no swipe would pass the threshold.
    const qreal paneX = m_swipe.paneAt(e.stagePos.x());
    stopFollowing();
    m_swipe.release(e.stagePos.x(), paneX);
    place(0);
    if (m_swipe.index() != before)
        loadPanes();
    setTitle(m_swipe.counter());
}

void ClassPhotoLookActivity::stopFollowing() {
    if (Stage *stage = Global::stage()) {
        disconnect(stage->frames(), &FrameSource::frame, this, &ClassPhotoLookActivity::onFrame);
        stage->removeEvent(MiEvent::MouseUp, this, &ClassPhotoLookActivity::onRelease);
    }
}
