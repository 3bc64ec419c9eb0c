#pragma once

#include "toolkit/MiViewAdapter.h"

class MiText;

// One drop-down option row: a salmon box with a darker border and the text centred in white.
class SelectTopDialogViewAdapter : public MiViewAdapter {
    Q_OBJECT
public:
    SelectTopDialogViewAdapter();
    void setView(int position) override;
    MiText *label() const { return _text; }

private:
    MiText *_text = nullptr;
};
