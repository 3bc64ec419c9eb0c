/*
 * Keeps each picture as a file in one folder plus a row in the pictures table, tied together by a
 * random name. store() checks size and type, writes the file and then the row; load() checks the
 * form of the name and needs both row and file.
 */
#include "PictureStore.h"

#include "ApiError.h"
#include "Database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

PictureStore::PictureStore(Database &db, QString folder) : m_db(db), m_folder(std::move(folder)) {
    QDir().mkpath(m_folder);
}

QByteArray PictureStore::mimeOf(const QByteArray &bytes) {
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (bytes.startsWith("\xff\xd8\xff"))
        return "image/jpeg";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return "image/gif";
    if (bytes.startsWith("BM"))
        return "image/bmp";
    // RIFF opens other formats too, so the WEBP mark at byte 8 decides; that takes at least 12
    // bytes.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return "image/webp";
    return {};
}

// Gives "png" for image/png and "jpg" for image/jpeg. A type added to mimeOf() also needs its
// extension in the pattern of load(), or its pictures cannot be read back.
static QString extensionOf(const QByteArray &mime) {
    return QString::fromLatin1(mime.mid(mime.indexOf('/') + 1))
        .replace(QLatin1String("jpeg"), QLatin1String("jpg"));
}

QString PictureStore::store(const QByteArray &bytes) {
    if (bytes.isEmpty())
        throw ApiError(QStringLiteral("图片内容为空"));
    if (bytes.size() > kMaxBytes)
        throw ApiError(QStringLiteral("图片不能超过10MB"));
    const QByteArray mime = mimeOf(bytes);
    if (mime.isEmpty())
        throw ApiError(QStringLiteral("不支持的图片格式"));

    // 16 random bytes give the 32 hex digits that load() expects.
    QByteArray random(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(random.begin(), random.end());
    const QString name = QString::fromLatin1(random.toHex()) + QLatin1Char('.') + extensionOf(mime);

    QSaveFile file(QDir(m_folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ApiError(QStringLiteral("图片保存失败，请稍后再试"));
    // Written after the file, so that no row is added for a picture that could not be saved.
    m_db.execute(
        QStringLiteral("INSERT INTO pictures (name, mime, size, dateline)"
                       " VALUES (?, ?, ?, ?)"),
        {name, QString::fromLatin1(mime), bytes.size(), QDateTime::currentSecsSinceEpoch()});
    return pathPrefix() + name;
}

std::optional<PictureStore::Picture> PictureStore::load(const QString &name) const {
    static const QRegularExpression generated(
        QStringLiteral("^[0-9a-f]{32}\\.(png|jpg|gif|bmp|webp)$"));
    // Turns away names such as "../a.png" before they reach the database or the folder.
    if (!generated.match(name).hasMatch())
        return std::nullopt;
    const auto row =
        m_db.selectOne(QStringLiteral("SELECT mime FROM pictures WHERE name = ?"), {name});
    if (!row)
        return std::nullopt;
    QFile file(QDir(m_folder).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return Picture{file.readAll(), row->value(QStringLiteral("mime")).toString().toLatin1()};
}
