#pragma once

#include <QString>

// An album sent to friends as a chat message: the cover's address, the album id, the class
// that owns it and its title, joined by "|". Addresses and ids hold no "|", a title may, so
// the title is everything after the third one.
struct AlbumShare {
    QString cover;
    int id = 0;
    int cid = 0;
    QString title;

    QString text() const;
    static AlbumShare parse(const QString &text);
    bool operator==(const AlbumShare &) const = default;
};
