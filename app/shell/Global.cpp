/*
 * Keeps the stage, the registered screens and dialogs, the mask and the loading overlay in one
 * AppContext state, and moves them on and off the display. createStage and setStartUp have to come
 * before start, which runs the plan's callbacks to create dialogs and screens and then opens the
 * first screen. Screens and dialogs are found by type, and one instance is reused for every
 * showing. A dialog lies above the mask, whose tap closes it, and the current native field and
 * view stay hidden until closeDialog.
 */
#include "Global.h"

#include "AppConfig.h"
#include "AppContext.h"
#include "BaseActivity.h"
#include "BaseDialog.h"
#include "BuildConfig.h"
#include "Debug.h"
#include "LoadingUI.h"
#include "Metrics.h"
#include "OSCheck.h"
#include "Session.h"
#include "ShareObjectManager.h"
#include "device/BackgroundService.h"
#include "device/CameraHelper.h"

#include "toolkit/NativeText.h"
#include "toolkit/Stage.h"
#include "toolkit/ToolkitContext.h"

#include <QGraphicsRectItem>
#include <QPlainTextEdit> // NativeText keeps a guarded pointer to its field
#include <QPointer>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

constexpr double kMaskAlpha = 0.7;

struct GlobalState {
    // Declared first so that they go last: every element below lives on this stage.
    std::unique_ptr<ToolkitContext> toolkit;
    // Declared after the toolkit, so it is destroyed before the context it was created under.
    std::unique_ptr<Stage> stage;

    QGraphicsRectItem *globalBack = nullptr; // on the display, the scene owns it

    bool started = false;
    Global::StartUp startUp;
    // Guarded pointers: an instance deleted elsewhere reads as null instead of dangling.
    std::unordered_map<std::type_index, QPointer<BaseActivity>> activities;
    std::unordered_map<std::type_index, QPointer<BaseDialog>> dialogs;
    // Everything the registries and overlays own, in creation order.
    std::vector<QPointer<QGraphicsObject>> owned;
    QPointer<BaseDialog> currentDialog;
    QPointer<MiUI> mask;
    QPointer<LoadingUI> loading;
    QPointer<NativeText> curNativeText;
    QPointer<QWidget> curNativeView;

    GlobalState() = default;
    GlobalState(const GlobalState &) = delete;
    GlobalState &operator=(const GlobalState &) = delete;
    // This body runs before the members are destroyed, so the stage still exists while its items
    // are deleted, newest first. An item that is already gone reads as null, and deleting null
    // does nothing.
    ~GlobalState() {
        // Items on the display leave the scene as they go; the rest are ours alone.
        for (auto it = owned.rbegin(); it != owned.rend(); ++it)
            delete it->data();
        owned.clear();
    }
};

GlobalState &state() {
    return AppContext::get<GlobalState>();
}

const AppConfig &config() {
    return AppConfig::current();
}

void own(QGraphicsObject *item) {
    state().owned.emplace_back(item);
}

// Creates the mask when first needed, and again if it has been deleted; null as long as there is
// no stage.
MiUI *ensureMask() {
    GlobalState &s = state();
    if (!s.mask && s.stage) {
        s.mask = new MiUI(1, 1, Palette::Black);
        // The whole surface, including the band above the usable screen on some devices.
        s.mask->setSize(s.stage->width(), s.stage->height());
        s.mask->update();
        s.mask->setName(QStringLiteral("mask"));
        own(s.mask);
    }
    return s.mask;
}

LoadingUI *ensureLoading() {
    GlobalState &s = state();
    if (!s.loading && s.stage) {
        s.loading = new LoadingUI();
        own(s.loading);
    }
    return s.loading;
}

// One instance per class: a second registration is dropped, the first one stays.
template <class T>
void registerIn(std::unordered_map<std::type_index, QPointer<T>> &registry, std::type_index cla,
                T *instance) {
    if (!instance)
        return;
    auto it = registry.find(cla);
    // An entry whose instance has since been deleted counts as free and is filled again.
    if (it != registry.end() && it->second) {
        // Ownership passes to the registry even when it refuses the instance, so a caller must not
        // use its pointer after registering a class twice.
        delete instance;
        return;
    }
    registry[cla] = instance;
    own(instance);
}

// Null both for a class never registered and for an instance that has been deleted.
template <class T>
T *findIn(const std::unordered_map<std::type_index, QPointer<T>> &registry, std::type_index cla) {
    auto it = registry.find(cla);
    return it == registry.end() ? nullptr : it->second.data();
}

void onMaskClick(MiEvent &) {
    if (MiUI *mask = state().mask)
        mask->removeEvent(MiEvent::Click, &state());
    Global::closeDialog();
}

} // namespace

// This and the settings below are read from the current configuration at each call; no copy is
// kept here.
QString Global::DOMAIN() {
    return config().domain;
}
QString Global::API_URL() {
    return config().apiUrl;
}
QString Global::API_KEY() {
    return config().apiKey;
}
QString Global::VERSION() {
    return QString::fromLatin1(BuildConfig::APP_VERSION);
}
QString Global::VERSION_URI() {
    return config().versionUri;
}
QString Global::API_SMS() {
    return config().apiSms;
}
QString Global::API_SMS_KEY() {
    return config().apiSmsKey;
}
QString Global::SOCKET_URI() {
    return config().socketUri;
}
int Global::SOCKET_PORT() {
    return config().socketPort;
}

Stage *Global::stage() {
    return state().stage.get();
}

// 0 until a toolkit context exists, and calW then gives 0 too.
int Global::stageWidth() {
    ToolkitContext *ctx = ToolkitContext::current();
    return ctx ? ctx->metrics().stageWidth : 0;
}

int Global::stageHeight() {
    ToolkitContext *ctx = ToolkitContext::current();
    return ctx ? ctx->metrics().stageHeight : 0;
}

// f is a fraction of the width: 0.5 on a stage 640 wide gives 320.
double Global::calW(double f) {
    return stageWidth() * f;
}
double Global::calH(double f) {
    return stageHeight() * f;
}

// The size counts on the first call only; later calls return the existing stage unchanged.
Stage &Global::createStage(int width, int height) {
    GlobalState &s = state();
    if (!s.stage) {
        s.toolkit = std::make_unique<ToolkitContext>(width, height, false);
        s.stage = std::make_unique<Stage>();
        s.stage->setWindowTitle(QStringLiteral("Kidlark"));
    }
    return *s.stage;
}

QGraphicsRectItem *Global::globalBack() {
    return state().globalBack;
}

// A plain pointer that does not notice deletion: whoever removes the item must set null here, or
// changeGlobalBack would touch a dead item.
void Global::setGlobalBack(QGraphicsRectItem *back) {
    state().globalBack = back;
}

// Only the low 24 bits count, as red, green and blue, and the result is opaque: 0x3366FF becomes
// 0xFF3366FF.
void Global::changeGlobalBack(int color) {
    if (QGraphicsRectItem *back = state().globalBack)
        back->setBrush(QColor::fromRgb(QRgb(0xFF000000u | unsigned(color & 0xFFFFFF))));
}

const QVariantMap &Global::v_loginUser() {
    return Session::current().loginUserMap();
}
bool Global::isTeacher() {
    return Session::current().isTeacher();
}
int Global::v_selectedSchool() {
    return Session::current().selectedSchool();
}
int Global::v_selectedClass() {
    return Session::current().selectedClass();
}

void Global::setStartUp(StartUp plan) {
    state().startUp = std::move(plan);
}

bool Global::started() {
    return state().started;
}

void Global::start() {
    GlobalState &s = state();
    if (s.started)
        return;
    // Marked first, so that a screen's constructor or init cannot start it again.
    s.started = true;

    const QString device = OSCheck::getDevice();
    Debug::out(device);
    // For any other device value the background service is neither started nor stopped here.
    if (device == OSCheck::UNKNOWN) {
        // Absent means on.
        const QVariant notify = ShareObjectManager::read(QStringLiteral("NotifyEnabled"));
        if (notify.isValid() && !notify.toBool())
            BackgroundService::current().stopService();
        else
            BackgroundService::current().startService();
    }

    // Dialogs come first, so that a screen can already look them up while it is being created;
    // both must be registered before the first screen opens below.
    if (s.startUp.createDialogs)
        s.startUp.createDialogs();
    if (s.startUp.createActivities)
        s.startUp.createActivities();
    // A test may have installed its own before start-up.
    if (!CameraHelper::current())
        CameraHelper::install(std::make_unique<CameraHelper>());
    ensureLoading();
    ensureMask();

    openActivity(s.startUp.first);
    // The press/release record behind isMove() is kept by the stage itself.

    // A session the server has ended takes every screen back to the first one (the login
    // screen), whichever screen's request found out.
    QObject::connect(&Session::current(), &Session::expired, &Session::current(), [] {
        if (currentDialog())
            closeDialog();
        closeAllActivities();
        // The plan is read from the state when the signal arrives; the lambda captures nothing.
        openActivity(state().startUp.first);
        showMsg(Session::SessionEndedMsg);
    });
}

void Global::registerActivity(std::type_index cla, BaseActivity *activity) {
    registerIn(state().activities, cla, activity);
}

BaseActivity *Global::activity(std::type_index cla) {
    return findIn(state().activities, cla);
}

// Does nothing for an unregistered class or without a stage. init runs at every opening, not just
// the first, and finds param set and the screen already on the display.
void Global::openActivity(std::type_index cla, const QVariant &param) {
    BaseActivity *screen = activity(cla);
    Stage *display = stage();
    if (!screen || !display)
        return;
    screen->param = param;
    display->putOnTop(screen);
    screen->init();
}

void Global::openActivity(const QString &className, const QVariant &param) {
    for (const auto &[cla, screen] : state().activities) {
        // The meta-object gives the name with its namespace, and gives the screen's own class only
        // if that class declares Q_OBJECT.
        if (screen && className == QLatin1String(screen->metaObject()->className())) {
            openActivity(cla, param);
            return;
        }
    }
    Debug::out(QStringLiteral("no screen registered as"), className);
}

// Counts registered classes, whether their screens are open or not.
int Global::activityCount() {
    return int(state().activities.size());
}

int Global::dialogCount() {
    return int(state().dialogs.size());
}

void Global::closeAllActivities() {
    // Copied first: a screen's onDispose may open another one.
    std::vector<QPointer<BaseActivity>> screens;
    for (const auto &[cla, screen] : state().activities)
        screens.emplace_back(screen);
    // Each pointer is tested again at its turn, because finishing one screen may have closed or
    // deleted another.
    for (const QPointer<BaseActivity> &screen : screens)
        if (screen && screen->opened())
            screen->finish();
}

void Global::registerDialog(std::type_index cla, BaseDialog *dialog) {
    registerIn(state().dialogs, cla, dialog);
}

BaseDialog *Global::dialog(std::type_index cla) {
    return findIn(state().dialogs, cla);
}

void Global::showDialog(std::type_index cla, SelectedFunc callback, const QVariant &param) {
    BaseDialog *shown = dialog(cla);
    Stage *display = stage();
    if (!shown || !display)
        return;
    GlobalState &s = state();
    MiUI *mask = ensureMask();
    // The mask goes on top first and the dialog after it, so the mask covers the screen but not
    // the dialog.
    display->putOnTop(mask);
    if (callback)
        shown->selectedFunc = std::move(callback);
    shown->param = param;
    display->putOnTop(shown);
    shown->setHorizontalCenter();
    shown->setVerticalCenter();
    mask->setAlpha(kMaskAlpha);
    if (shown->top) {
        // Drop-down menus hang from the right end of the title bar; the mask stays clear
        // but still catches the tap that closes them.
        shown->setToParentRight();
        shown->setY(calH(Metrics::TitleBarHeight));
        mask->setAlpha(0);
    }
    // Runs after param, position and mask are set, so init can rely on them.
    shown->init();
    s.currentDialog = shown;
    // closeDialog and onMaskClick pass the same &s to removeEvent; the three have to agree.
    mask->addEvent(MiEvent::Click, &s, onMaskClick);
    // Hidden while the dialog is open; closeDialog shows the field and the view again.
    if (s.curNativeText)
        s.curNativeText->setVisible(false);
    if (s.curNativeView)
        s.curNativeView->setVisible(false);
    if (s.loading)
        s.loading->keepAboveNativeView();
}

// May be called with no dialog open, since each pointer is tested. Mask and dialog are only taken
// off the display, and the next showDialog uses the same objects.
void Global::closeDialog() {
    GlobalState &s = state();
    if (s.mask) {
        s.mask->removeEvent(MiEvent::Click, &s);
        Stage::removeFromDisplay(s.mask);
    }
    if (s.currentDialog)
        Stage::removeFromDisplay(s.currentDialog);
    if (s.curNativeText)
        s.curNativeText->setVisible(true);
    if (s.curNativeView) {
        s.curNativeView->setVisible(true);
        if (s.loading)
            s.loading->keepAboveNativeView();
    }
}

BaseDialog *Global::currentDialog() {
    return state().currentDialog;
}

MiUI *Global::dialogMask() {
    return state().mask;
}

void Global::showMsg(const QString &msg, bool autoClose) {
    if (LoadingUI *loading = ensureLoading())
        loading->show(msg, autoClose);
    else
        Debug::out(QStringLiteral("message before the display exists"), msg);
}

// Reads the state instead of calling ensureLoading, so hiding does not create an overlay.
void Global::hideMsg() {
    if (LoadingUI *loading = state().loading)
        loading->hide();
}

// 0 as long as there is no overlay.
quint64 Global::messagesShown() {
    const LoadingUI *loading = state().loading;
    return loading ? loading->shownCount() : 0;
}

LoadingUI *Global::loadingUI() {
    return state().loading;
}

// start installs a helper if there is none. Without one the request is dropped and the callback is
// not called; launchCamera behaves the same way.
void Global::browseImage(PictureFunc callback) {
    if (CameraHelper *helper = CameraHelper::current())
        helper->browse(std::move(callback));
}

void Global::launchCamera(PictureFunc callback) {
    if (CameraHelper *helper = CameraHelper::current())
        helper->launchCamera(std::move(callback));
}

// False as long as there is no toolkit context.
bool Global::isMove() {
    ToolkitContext *ctx = ToolkitContext::current();
    return ctx && ctx->metrics().isMove();
}

NativeText *Global::curNativeText() {
    return state().curNativeText;
}

// Held as a guarded pointer, so a field that gets deleted needs no reset here.
void Global::setCurNativeText(NativeText *field) {
    state().curNativeText = field;
}

QWidget *Global::curNativeView() {
    return state().curNativeView;
}

void Global::setCurNativeView(QWidget *view) {
    GlobalState &s = state();
    s.curNativeView = view;
    // The overlay has to be told whenever the native view is replaced or its visibility changes,
    // as showDialog and closeDialog also do.
    if (s.loading)
        s.loading->keepAboveNativeView();
}
