#pragma once

#include <QString>
#include <memory>

// Starts a telephone call. The desktop asks the system to open the "tel:" address; tests
// install a double that records the addresses instead.
class Telephone {
public:
    virtual ~Telephone() = default;
    // Opens "tel:" + number.
    virtual void call(const QString &number) = 0;

    // The telephone of the live application object: the installed one, else the desktop's.
    static Telephone &current();
    static void install(std::unique_ptr<Telephone> telephone);
    // "tel:" followed by the number with everything but digits, "+", "*" and "#" dropped.
    static QString address(const QString &number);
};
