#pragma once

#include <QString>
#include <memory>

// The operating system's description text, the source of the device profile. On iOS it reads
// like "iPhone OS 8.1 iPhone7,2"; elsewhere it is whatever the platform reports.
class OSDescription {
public:
    virtual ~OSDescription() = default;
    virtual QString text() const = 0;

    // The description of the live application object: the installed one, else the desktop's.
    static const OSDescription &current();
    // Replaces the description for the live application object (tests inject texts).
    static void install(std::unique_ptr<OSDescription> description);
};
