// The application lives in the app library; main only hands over to it.
#include "AppScreens.h"
#include "shell/AppMain.h"

int main(int argc, char *argv[]) {
    return AppMain::run(argc, argv, AppScreens::startUp());
}
