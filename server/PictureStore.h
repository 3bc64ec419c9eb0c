#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class Database;

// Uploaded and generated pictures, kept as files under names the server makes up, so that no
// name from outside ever reaches the file system.
class PictureStore {
public:
    static constexpr qint64 kMaxBytes = 10 * 1024 * 1024;

    struct Picture {
        QByteArray bytes;
        QByteArray mime;
    };

    PictureStore(Database &db, QString folder);

    // Stores a picture and returns its path below the site ("/uploads/<name>"); throws
    // ApiError with a message for the user when the bytes are refused.
    QString store(const QByteArray &bytes);
    // The picture behind a name this store generated, or nothing.
    std::optional<Picture> load(const QString &name) const;

    static QByteArray mimeOf(const QByteArray &bytes);
    static QString pathPrefix() { return QStringLiteral("/uploads/"); }

private:
    Database &m_db;
    QString m_folder;
};
