#pragma once

#include <QtGlobal>

// The full-screen viewer's swipe, without the screen: three panes side by side follow the
// finger; on release the viewer steps to the neighbour when the current pane has moved more
// than a third of the width, and never past the first or the last picture. No speed, no
// animation: panes go straight back to rest.
class PhotoSwipe {
public:
    // count pictures, starting at index (held within them), panes width pixels wide.
    PhotoSwipe(int count = 0, int index = 0, qreal width = 0);

    int count() const { return m_count; }
    int index() const { return m_index; }
    qreal width() const { return m_width; }
    bool isFirst() const { return m_index <= 0; }
    bool isLast() const { return m_index >= m_count - 1; }
    bool following() const { return m_following; }

    // The pointer went down at x with the current pane at paneX.
    void press(qreal x, qreal paneX = 0);
    // The current pane's x while following the pointer at x (its rest, 0, otherwise).
    qreal paneAt(qreal x) const;
    // The pointer went up at x with the current pane at paneX: the index afterwards. The
    // panes are then at rest.
    int release(qreal x, qreal paneX);

    // The counter: index + 1, "/", count.
    QString counter() const;

private:
    int m_count;
    int m_index;
    qreal m_width;
    qreal m_pressX = 0;
    qreal m_offset = 0;
    bool m_following = false;
};
