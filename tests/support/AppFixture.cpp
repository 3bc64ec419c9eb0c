/*
 * Builds the application inside the test process and drives it through its stage. The constructor
 * makes the context first, swaps in the test doubles and timings, and only then creates the stage
 * and AppMain, so that both start with the replacements in place. Input and pictures go straight
 * to the stage, which is held by a plain pointer and not deleted here.
 */
#include "AppFixture.h"

#include "AppScreens.h"
#include "RecordingBackgroundService.h"
#include "device/AppExit.h"
#include "device/FixedOSDescription.h"
#include "device/OSDescription.h"
#include "shell/AppMain.h"
#include "shell/Global.h"
#include "shell/ShellTimings.h"

#include "toolkit/MiPlaceable.h"
#include "toolkit/Stage.h"

#include <QDir>
#include <QGraphicsItem>
#include <QTest>

namespace {
AppContext::Options optionsFor(const AppFixture::Config &config, const QTemporaryDir &profile) {
    AppContext::Options options;
    options.width = config.width;
    options.height = config.height;
    // The profile folder is usable here because m_profile is declared before m_context and so is
    // constructed first.
    options.profileDir = config.profileDir.isEmpty() ? profile.path() : config.profileDir;
    options.configFile = config.configFile;
    return options;
}
} // namespace

AppFixture::AppFixture() : AppFixture(Config{}) {}

AppFixture::AppFixture(Config config)
    : m_context(std::make_unique<AppContext>(optionsFor(config, m_profile))) {
    if (!config.osDescription.isEmpty())
        OSDescription::install(std::make_unique<FixedOSDescription>(config.osDescription));
    BackgroundService::install(std::make_unique<RecordingBackgroundService>(&m_backgroundCalls));
    AppExit::setHandler([this] { ++m_quits; });
    ShellTimings::current().splashDelayMs = config.splashDelayMs;
    ShellTimings::current().msgAutoCloseMs = config.msgAutoCloseMs;
    Global::setStartUp(AppScreens::startUp());
    m_stage = &Global::createStage(config.width, config.height);
    m_main = std::make_unique<AppMain>(m_stage);
}

AppFixture::~AppFixture() {
    // AppMain goes first, while the context it was built under still exists.
    m_main.reset();
    m_context.reset();
}

void AppFixture::show() {
    m_stage->show();
    QCoreApplication::processEvents();
}

bool AppFixture::startUp(int timeoutMs) {
    show();
    // The wait runs the event loop, without which the scheduled start could not happen.
    return QTest::qWaitFor([] { return Global::started(); }, timeoutMs);
}

QPointF AppFixture::centreOf(const QGraphicsItem *item) const {
    // The box starts at the item's own origin: an unscaled 100x40 item at (20, 30) in the scene
    // gives (70, 50).
    const QRectF box(0, 0, MiPlaceable::widthOf(item), MiPlaceable::heightOf(item));
    return item->mapToScene(box.center());
}

void AppFixture::tap(const QPointF &stagePos) {
    m_stage->tap(stagePos);
}

void AppFixture::tapOn(const QGraphicsItem *item) {
    tap(centreOf(item));
}

void AppFixture::drag(const QPointF &from, const QPointF &to, int steps) {
    m_stage->drag(from, to, steps);
}

QImage AppFixture::grab() {
    return m_stage->grabImage();
}

QString AppFixture::screenshot(const QString &name, const QString &dir) {
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    grab().save(path);
    return path;
}
