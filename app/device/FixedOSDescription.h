#pragma once

#include "OSDescription.h"

// A description given as text, as a device of another platform would report it; tests use it
// to play an iPhone or an iPad.
class FixedOSDescription : public OSDescription {
public:
    explicit FixedOSDescription(QString text) : m_text(std::move(text)) {}
    QString text() const override { return m_text; }

private:
    QString m_text;
};
