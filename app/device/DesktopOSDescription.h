#pragma once

#include "OSDescription.h"

// The desktop's description from QSysInfo. It starts with the kernel type, so it never reads
// "iPhone OS" and the device counts as "unknown", the same as Android.
class DesktopOSDescription : public OSDescription {
public:
    QString text() const override;
};
