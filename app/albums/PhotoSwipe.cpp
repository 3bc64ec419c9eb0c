/*
 * Does the swipe's arithmetic on plain numbers: press stores the pointer's start and its distance
 * from the pane, paneAt turns a pointer position into a pane position, and release settles the
 * index.
 */
#include "PhotoSwipe.h"

#include <QString>
#include <QtMath>

PhotoSwipe::PhotoSwipe(int count, int index, qreal width)
    : m_count(qMax(0, count)), m_index(m_count > 0 ? qBound(0, index, m_count - 1) : 0),
      m_width(width) {}

void PhotoSwipe::press(qreal x, qreal paneX) {
    m_pressX = x;
    m_offset = x - paneX;
    m_following = true;
}

qreal PhotoSwipe::paneAt(qreal x) const {
    return m_following ? x - m_offset : 0;
}

int PhotoSwipe::release(qreal x, qreal paneX) {
    m_following = false;
    const bool leftward = x <= m_pressX;
    // Past either end the panes only go back.
    if ((leftward && isLast()) || (!leftward && isFirst()))
        return m_index;
    // With a width of 900, a pane at -301 steps forward, while one at -300 stays.
    if (qAbs(paneX) > m_width / 3)
        m_index = qBound(0, m_index + (leftward ? 1 : -1), qMax(0, m_count - 1));
    return m_index;
}

QString PhotoSwipe::counter() const {
    return QString::number(m_count > 0 ? m_index + 1 : 0) + QLatin1Char('/') +
           QString::number(m_count);
}
