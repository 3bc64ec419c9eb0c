#include "LoginActivity.h"

LoginActivity::LoginActivity() : BaseActivity() {}

void LoginActivity::init() {
    BaseActivity::init();
}
