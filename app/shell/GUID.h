#pragma once

#include <QString>

// Identifiers of stored chat messages: the layout of a standard unique id
// (XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX, upper-case hex), unique on this device.
class GUID {
public:
    static QString create();

    // The identifier made from one source text: its SHA-1, upper-case, first 32 digits.
    static QString fromSource(const QString &source);
};
