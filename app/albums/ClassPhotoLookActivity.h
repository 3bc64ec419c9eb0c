#pragma once

#include "ClassPhotoLookParam.h"
#include "PhotoSwipe.h"

#include "shell/BaseActivity.h"

#include <array>

class MiLoaderImage;

// The full-screen viewer: an album's pictures one at a time on black, with the position in
// the title bar. The picture follows the finger sideways with its neighbours beside it;
// letting go past a third of the width shows the neighbour. The application's backdrop is
// black while the viewer is open.
class ClassPhotoLookActivity : public BaseActivity {
    Q_OBJECT
public:
    enum Pane { Left, Current, Right };

    ClassPhotoLookActivity();
    void init() override;

    const PhotoSwipe &swipe() const { return m_swipe; }
    MiLoaderImage *pane(Pane which) const { return m_panes[which]; }
    MiUI *touchArea() const { return _area; }

protected:
    void onDispose() override;

private:
    void onPress(MiEvent &e);
    void onFrame();
    void onRelease(MiEvent &e);
    void stopFollowing();
    // Current pane at x, the neighbours one width beside it.
    void place(qreal x);
    void loadPanes();

    ClassPhotoLookParam m_param;
    PhotoSwipe m_swipe;
    MiUI *_area = nullptr;
    std::array<MiLoaderImage *, 3> m_panes{};
};
