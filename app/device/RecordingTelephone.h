#pragma once

#include "Telephone.h"

#include <QStringList>

// Test double: keeps the "tel:" addresses it was asked to open.
class RecordingTelephone : public Telephone {
public:
    void call(const QString &number) override { addresses.append(address(number)); }
    QStringList addresses;
};
