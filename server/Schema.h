#pragma once

#include <QSqlDatabase>
#include <QString>

// The platform's tables, one description for both engines, and the steps from each earlier
// version to this one. The version is kept in the database (schema_version).
class Schema {
public:
    static constexpr int kVersion = 2;

    // Creates what is missing and runs the steps the database has not had yet, in one
    // transaction (several nodes starting at once take turns). Cheap when it is current.
    static bool migrate(QSqlDatabase db, QString *error);
};
