#pragma once

#include <QByteArray>

// Pictures for the demo albums and notices, drawn rather than shipped: scenes of a class's
// year (sports day, crafts, painting outdoors, a birthday party, the classroom, an outing)
// with children in them, different for every seed. No text, so no fonts are needed.
class DemoPictures {
public:
    enum Scene { Any = -1, Outing, SportsDay, Crafts, Painting, Birthday, Classroom };
    static constexpr int SceneCount = 6;

    // Any picks the scene by the seed.
    static QByteArray png(int seed, int width = 480, int height = 360, Scene scene = Any);
};
