#pragma once

#include <QByteArray>

// Comparison of secrets that takes the same time wherever the first difference lies.
class ConstantTime {
public:
    static bool equal(const QByteArray &a, const QByteArray &b) {
        if (a.size() != b.size() || a.isEmpty())
            return false;
        char diff = 0;
        for (qsizetype i = 0; i < a.size(); ++i)
            diff |= char(a[i] ^ b[i]);
        return diff == 0;
    }
};
