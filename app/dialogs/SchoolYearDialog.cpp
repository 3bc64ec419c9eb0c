/*
 * Turns the inclusive year range into option texts, so position 0 is 2010 and position 15 is 2025.
 */
#include "SchoolYearDialog.h"

namespace {
QStringList years() {
    QStringList list;
    for (int year = SchoolYearDialog::FirstYear; year <= SchoolYearDialog::LastYear; ++year)
        list << QString::number(year);
    return list;
}
} // namespace

SchoolYearDialog::SchoolYearDialog() : SelectDialog(years()) {}
