/*
 * Kept out of the header, which only forward-declares MiUI, because reading the name needs the
 * full class.
 */
#include "MiEvent.h"

#include "MiUI.h"

QString MiEvent::currentName() const {
    return currentTarget ? currentTarget->name() : QString();
}
