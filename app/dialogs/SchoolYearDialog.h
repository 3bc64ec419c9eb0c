#pragma once

#include "SelectDialog.h"

// The year a child entered the kindergarten: 2010 to 2049, six shown at once.
class SchoolYearDialog : public SelectDialog {
    Q_OBJECT
public:
    static constexpr int FirstYear = 2010;
    static constexpr int LastYear = 2049;

    SchoolYearDialog();
};
