#pragma once

#include "toolkit/MiViewAdapter.h"

class MiText;

// One wide option row: a white box with a grey border and the text at the left.
class SelectDialogViewAdapter : public MiViewAdapter {
    Q_OBJECT
public:
    SelectDialogViewAdapter();
    void setView(int position) override;
    MiText *label() const { return _text; }

private:
    MiText *_text = nullptr;
};
