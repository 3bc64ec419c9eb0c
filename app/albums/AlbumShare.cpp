/*
 * Packs an album into one line of text and reads it back, so both methods must keep the same field
 * order.
 */
#include "AlbumShare.h"

#include <QStringList>

QString AlbumShare::text() const {
    return QStringList{cover, QString::number(id), QString::number(cid), title}.join(
        QLatin1Char('|'));
}

AlbumShare AlbumShare::parse(const QString &text) {
    const QChar bar = QLatin1Char('|');
    AlbumShare share;
    share.cover = text.section(bar, 0, 0);
    // A missing or non-numeric id becomes 0 instead of an error.
    share.id = text.section(bar, 1, 1).trimmed().toInt();
    share.cid = text.section(bar, 2, 2).trimmed().toInt();
    // Without an end index the section runs to the end: "c|7|3|A|B" gives the title "A|B".
    share.title = text.section(bar, 3);
    return share;
}
