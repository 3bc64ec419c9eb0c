#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The fixed pictures compiled in under ":/drawable/<name>.svg" (or ".png"). SVGs are rendered
// at the size asked for, so they stay sharp, once per size: later calls share that picture
// (within the toolkit context). A missing picture gives a null image and one debug line.
class Drawable {
public:
    // sizeHint empty: the picture's own size.
    static QImage create(const QString &name, QSize sizeHint = {});
    // The picture's own size; invalid when there is no such picture.
    static QSize naturalSize(const QString &name);
    static bool exists(const QString &name);

    // Renders an SVG file or resource; used by create() and by tests with their own files.
    static QImage renderSvg(const QString &path, QSize sizeHint = {});
    static QString resourcePath(const QString &name, const QString &suffix);

private:
    static QImage render(const QString &name, QSize sizeHint);
};
