/*
 * Writes key and value pairs, in the order given and without escaping, as one INI section,
 * replacing any existing file.
 */
#include "ClientConfig.h"

#include <QFile>

QString ClientConfig::write(const QString &path, const Values &values) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    QByteArray text = "[server]\n";
    for (const auto &[key, value] : values)
        text += key.toUtf8() + '=' + value.toUtf8() + '\n';
    f.write(text);
    return path;
}
