/*
 * Creates emoticon pictures by number and sizes them; out-of-range numbers and pictures without a
 * width are turned away.
 */
#include "FaceManager.h"

#include "FaceUI.h"

#include "shell/Global.h"

FaceUI *FaceManager::getCla(int id) {
    if (id < 1 || id > Count)
        return nullptr;
    return new FaceUI(id);
}

void FaceManager::scale(FaceUI *face, double w) {
    if (!face || face->width() <= 0)
        return;
    face->scaleBy(Global::calW(w) / face->width());
}
