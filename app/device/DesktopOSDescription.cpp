/*
 * Builds one line of kernel type, product name and CPU architecture, separated by single spaces.
 */
#include "DesktopOSDescription.h"

#include <QSysInfo>

QString DesktopOSDescription::text() const {
    return QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::prettyProductName() +
           QLatin1Char(' ') + QSysInfo::currentCpuArchitecture();
}
