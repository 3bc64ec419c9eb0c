#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The client's INI file (what --config and KIDLARK_CONFIG name): the one writer of it in the
// tests, so that every test spells the keys the same way. ServerFixture::writeClientConfig
// points every address at the in-process platform server; tests of one client against a
// small loopback server name only the keys they need.
class ClientConfig {
public:
    using Values = QList<QPair<QString, QString>>; // key (e.g. "domain"), value

    // Writes [server] with the values to path; returns path, or "" when it cannot be written.
    static QString write(const QString &path, const Values &values);
};
