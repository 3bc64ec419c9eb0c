#pragma once

#include <QStringList>

// Collects the lines of the "kidlark" logging category (or another one, such as the local
// server's "kidlark.server") while it lives, even where the environment switched it off.
class DebugLogCapture {
public:
    explicit DebugLogCapture(const char *category = "kidlark");
    ~DebugLogCapture();
    DebugLogCapture(const DebugLogCapture &) = delete;
    DebugLogCapture &operator=(const DebugLogCapture &) = delete;

    const QStringList &lines() const;
    QString all() const { return lines().join(QLatin1Char('\n')); }
    bool contains(const QString &text) const { return all().contains(text); }
    void clear();
};
