#pragma once

#include "shell/BaseFragment.h"
#include "shell/ScreenLink.h"

class PhoneUI;

// The contacts tab: the user's friends and class contacts under the A-Z index.
class PhoneFragment : public BaseFragment {
    Q_OBJECT
public:
    PhoneFragment();
    ~PhoneFragment() override;

    // The contacts page (the last one constructed); null while none exists.
    static PhoneFragment *getInstance();

    // Reloads the directory.
    void init() override;

    PhoneUI *phoneUI() const { return _phone; }
    // How taps open their screens (tests record them).
    OpenFunc openFunc;

private:
    PhoneUI *_phone = nullptr;
};
