#pragma once

#include <QByteArray>

// Pictures for the demo albums and notices, drawn rather than shipped: shapes on a gradient,
// different for every seed. No text, so no fonts are needed.
class DemoPictures {
public:
    static QByteArray png(int seed, int width = 480, int height = 360);
};
