#include "AppMain.h"

#include "AppContext.h"
#include "BaseDialog.h"
#include "CommandLine.h"
#include "Debug.h"
#include "DiagnosticText.h"
#include "Global.h"
#include "Metrics.h"
#include "OSCheck.h"
#include "ShellTimings.h"
#include "device/AppExit.h"
#include "device/IOSPushNotifications.h"
#ifdef KIDLARK_HAVE_WEBENGINE
#include "device/WebEngineViewHost.h"
#endif

#include "toolkit/MiImage.h"
#include "toolkit/Stage.h"
#include "toolkit/ToolkitContext.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QResizeEvent>
#include <QTranslator>
#include <cstdio>
#include <execinfo.h>
#include <stdexcept>

namespace {

// Room for the status bar on iPhone-6-class devices.
constexpr int kStatusBarOffset = Metrics::StatusBarOffset;

struct AppMainState {
    std::function<void()> pushRestart;
    std::unique_ptr<QTranslator> qtTexts;
    ~AppMainState() {
        if (qtTexts)
            QCoreApplication::removeTranslator(qtTexts.get());
    }
};

// Where start-up was when it failed; C++ exceptions carry no trace of their own.
QString backtraceText() {
    void *frames[48];
    const int count = backtrace(frames, 48);
    char **symbols = backtrace_symbols(frames, count);
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << (symbols ? QString::fromLocal8Bit(symbols[i])
                          : QString::number(quintptr(frames[i]), 16));
    free(symbols);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

int AppMain::run(int argc, char *argv[], const Global::StartUp &screens) {
#ifdef KIDLARK_HAVE_WEBENGINE
    // The web view shares the application's GL contexts, and as root it runs unsandboxed;
    // both must be settled before the QApplication exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    WebEngineViewHost::prepareProcess();
#endif
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Kidlark"));
    const CommandLine::Result line = CommandLine::parse(QCoreApplication::arguments());
    if (line.helpShown) {
        std::fputs(qPrintable(line.usage), stdout);
        return 0;
    }
    if (!line.ok) {
        std::fprintf(stderr, "kidlark: %s\n\n%s", qPrintable(line.error), qPrintable(line.usage));
        return 2;
    }
    // Quiet unless asked: --debug, or QT_LOGGING_RULES (which Qt applies after this rule).
    if (!line.debug)
        QLoggingCategory::setFilterRules(QStringLiteral("kidlark.debug=false"));
    AppContext context(line.options);
    Global::setStartUp(screens);
    ShellTimings::current().splashDelayMs = line.splashMs;
    if (!installQtTranslations())
        Debug::out(QStringLiteral("Qt's Chinese translations are not installed"));
    Stage &stage = Global::createStage(line.options.width, line.options.height);
    AppMain main(&stage);
    stage.show();
    return app.exec();
}

AppMain::AppMain(Stage *stage, QObject *parent) : QObject(parent), m_stage(stage) {
    OSCheck::check();
    if (ToolkitContext *ctx = ToolkitContext::current())
        ctx->metrics().iphone = OSCheck::iphone();

    if (OSCheck::isiphone6()) {
        // Shows through the band at the top that the status bar covers.
        auto *back = new QGraphicsRectItem(0, 0, stage->width(), stage->height());
        back->setPen(Qt::NoPen);
        back->setZValue(-1); // stays the lowest layer whatever is put on top later
        stage->putOnTop(back);
        Global::setGlobalBack(back);
        Global::changeGlobalBack(Palette::TitleBar);
    }
    // The stage already draws one scene unit per pixel from the top-left corner.

    m_diagnostic = new DiagnosticText();
    stage->putOnTop(m_diagnostic);

    // Key events go to whichever field has the focus, so listen application-wide.
    qApp->installEventFilter(this);
    stage->installEventFilter(this);

    m_startTimer.setSingleShot(true);
    connect(&m_startTimer, &QTimer::timeout, this, [] { Global::start(); });
}

AppMain::~AppMain() = default;

bool AppMain::installQtTranslations() {
    AppMainState &state = AppContext::get<AppMainState>();
    if (state.qtTexts)
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    state.qtTexts = std::move(translator);
    return true;
}

void AppMain::setPushRestart(std::function<void()> restart) {
    AppContext::get<AppMainState>().pushRestart = std::move(restart);
}

bool AppMain::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize && watched == m_stage && !m_resized) {
        m_resized = true;
        m_stage->removeEventFilter(this); // later resizes change nothing
        onFirstResize();
        return false;
    }
    if (event->type() == QEvent::KeyPress && m_stage) {
        auto *widget = qobject_cast<QWidget *>(watched);
        const bool onStage = widget && (widget == m_stage || m_stage->isAncestorOf(widget));
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (onStage && key == Qt::Key_Back) {
            AppExit::quit();
            return true;
        }
        // On the desktop, Escape does what a tap on the mask does.
        BaseDialog *dialog = Global::currentDialog();
        if (onStage && key == Qt::Key_Escape && dialog && m_stage->isOnDisplay(dialog)) {
            Global::closeDialog();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void AppMain::onFirstResize() {
    const int width = m_stage->width();
    int height = m_stage->height();
    if (OSCheck::isiphone6()) {
        // The surface keeps its full height; only the usable part shrinks.
        height -= kStatusBarOffset;
        StageMetrics &metrics = ToolkitContext::require().metrics();
        metrics.stageWidth = width;
        metrics.stageHeight = height;
    } else {
        m_stage->setStageSize(width, height);
    }
    if (m_stage->isWindow())
        m_stage->setFixedSize(m_stage->size());

    m_diagnostic->fill(width, height);

    m_splash = new MiImage(0.5, 0.5, MiImage::FitWidth);
    m_splash->setName(QStringLiteral("splash"));
    m_splash->setDrawable(QStringLiteral("drawable_1024_logo"));
    m_stage->putOnTop(m_splash);
    m_splash->setHorizontalCenter();
    m_splash->setVerticalCenter();

    try {
        if (OSCheck::getDevice() != OSCheck::UNKNOWN) {
            if (const auto &restart = AppContext::get<AppMainState>().pushRestart)
                restart();
            else
                IOSPushNotifications::startUp();
        }
        m_startTimer.start(ShellTimings::current().splashDelayMs);
        Stage::removeFromDisplay(m_diagnostic);
        delete m_diagnostic;
        m_diagnostic = nullptr;
    } catch (const std::exception &e) {
        fail(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        fail(QStringLiteral("unknown error"));
    }
}

void AppMain::fail(const QString &what) {
    m_startTimer.stop();
    Debug::out(QStringLiteral("start-up failed"), what);
    m_diagnostic->setPlainText(what + QStringLiteral("\n\n") + backtraceText());
    m_stage->putOnTop(m_diagnostic);
}
