#pragma once

#include "shell/BaseActivity.h"

// The first screen after start-up, and where logout returns to.
class LoginActivity : public BaseActivity {
    Q_OBJECT
public:
    LoginActivity();

    void init() override;
};
