#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <typeindex>
#include <typeinfo>

class BaseActivity;
class BaseDialog;
class LoadingUI;
class MiUI;
class NativeText;
class QByteArray;
class QGraphicsRectItem;
class QImage;
class Stage;
class QWidget;

// Process-wide constants, the display, the login state and the navigation between the single
// instances of every screen and dialog. All state lives in the application object.
//
// Screens and dialogs are registered by class and reached by class:
//     Global::openActivity<LoginActivity>();
//     Global::showDialog<SelectClassDialog>([](const QVariantList &args) { ... }, param);
// The runtime forms take a std::type_index, so an unregistered class can be named too.
class Global {
public:
    // Server addresses and keys: build settings, overridden by the runtime INI file.
    static QString DOMAIN();
    static QString API_URL(); // DOMAIN + "/App/"
    static QString API_KEY();
    static QString VERSION(); // "V1.0.1"
    static QString VERSION_URI();
    static QString API_SMS();
    static QString API_SMS_KEY();
    static QString SOCKET_URI();
    static int SOCKET_PORT();

    // The display surface and the usable screen size, fixed at the first resize.
    static Stage *stage();
    static int stageWidth();
    static int stageHeight();
    static double calW(double f);
    static double calH(double f);
    // Creates the toolkit context and the stage of the application object at the given
    // window size; done once by start-up (or a test fixture) before anything is shown.
    static Stage &createStage(int width, int height);

    // On iPhone-6-class devices the opaque band under the status bar; null elsewhere.
    static QGraphicsRectItem *globalBack();
    static void setGlobalBack(QGraphicsRectItem *back);
    // Recolours globalBack (24-bit RGB); nothing when there is none.
    static void changeGlobalBack(int color);

    // Login state, read from the Session (which is where it changes). The login user record is
    // empty until the first successful login.
    static const QVariantMap &v_loginUser();
    static bool isTeacher(); // true before the first login
    static int v_selectedSchool();
    static int v_selectedClass(); // 0: bound to no class

    // What start() creates and opens. The app root supplies it (AppScreens::startUp), so
    // that the shell names no screen.
    struct StartUp {
        std::function<void()> createDialogs;
        std::function<void()> createActivities;
        std::type_index first = typeid(void); // the screen opened first (the login screen)
    };
    static void setStartUp(StartUp plan);

    // Creates and registers every dialog and screen, the overlays, and opens the first
    // screen. Only the first call does anything.
    static void start();
    static bool started();

    // Screens. The registry owns what is registered; registering a class again replaces
    // nothing and the new instance is dropped.
    static void registerActivity(std::type_index cla, BaseActivity *activity);
    template <class T> static T *registerActivity(T *activity) {
        registerActivity(typeid(T), activity);
        return static_cast<T *>(Global::activity(typeid(T)));
    }
    static BaseActivity *activity(std::type_index cla);
    template <class T> static T *activity() { return static_cast<T *>(activity(typeid(T))); }
    // Puts the one instance on top, sets its param and runs its init; unregistered: nothing.
    static void openActivity(std::type_index cla, const QVariant &param = {});
    // By class name ("ChatActivity"), for pages that name screens instead of including them;
    // a name no registered screen has opens nothing.
    static void openActivity(const QString &className, const QVariant &param = {});
    template <class T> static void openActivity(const QVariant &param = {}) {
        openActivity(typeid(T), param);
    }
    // Finishes every open screen (logout).
    static void closeAllActivities();
    // How many screens and dialogs are registered (start-up benchmarks report per screen).
    static int activityCount();
    static int dialogCount();

    // Dialogs. A dialog reports the user's choice through its selectedFunc; the arguments
    // depend on the dialog (a list and a position, or year, month and day).
    using SelectedFunc = std::function<void(const QVariantList &args)>;
    static void registerDialog(std::type_index cla, BaseDialog *dialog);
    template <class T> static T *registerDialog(T *dialog) {
        registerDialog(typeid(T), dialog);
        return static_cast<T *>(Global::dialog(typeid(T)));
    }
    static BaseDialog *dialog(std::type_index cla);
    template <class T> static T *dialog() { return static_cast<T *>(dialog(typeid(T))); }
    // Shows the dialog over the mask; a null callback keeps the dialog's own selectedFunc.
    static void showDialog(std::type_index cla, SelectedFunc callback = {},
                           const QVariant &param = {});
    template <class T>
    static void showDialog(SelectedFunc callback = {}, const QVariant &param = {}) {
        showDialog(typeid(T), std::move(callback), param);
    }
    static void closeDialog();
    // The dialog shown last, or null.
    static BaseDialog *currentDialog();
    // The dimming layer under dialogs (exists once started).
    static MiUI *dialogMask();

    // Short messages near the bottom of the screen; with autoClose they go after 2000 ms.
    static void showMsg(const QString &msg, bool autoClose = true);
    static void hideMsg();
    // Messages shown so far: what was shown after a moment replaced what was on display then.
    static quint64 messagesShown();
    static LoadingUI *loadingUI();

    // A picture from the photo gallery or the camera (CameraHelper): later, once, if the user
    // delivers one, the decoded picture and the file's bytes as delivered.
    using PictureFunc = std::function<void(const QImage &bitmap, const QByteArray &bytes)>;
    static void browseImage(PictureFunc callback);
    static void launchCamera(PictureFunc callback);

    // The last press and release lie more than 10 pixels apart on either axis.
    static bool isMove();

    // The native text field of the open screen; hidden while a dialog shows. A screen sets
    // it in init and clears it in onDispose.
    static NativeText *curNativeText();
    static void setCurNativeText(NativeText *field);
    // The native view of the open screen (its web page), drawn above the whole display list:
    // hidden while a dialog shows, like curNativeText, with the message overlay kept above it.
    // A screen sets it while its view is attached and clears it in onDispose.
    static QWidget *curNativeView();
    static void setCurNativeView(QWidget *view);
};
