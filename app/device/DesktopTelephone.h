#pragma once

#include "Telephone.h"

// QDesktopServices::openUrl("tel:..."): whatever the desktop has registered for calls.
class DesktopTelephone : public Telephone {
public:
    void call(const QString &number) override;
};
