/*
 * Checks two things the application needs at start-up: turning the text that describes the
 * operating system into a device name and the flags iphone and isiphone6, and turning command line
 * arguments into options. Most tests are pairs: a slot ending in _data fills a table, and Qt Test
 * runs the slot without that ending once for each row. The device tests work inside an AppContext,
 * because the installed description and the flags last no longer than the context they were set
 * in. The command line tests need no context, since CommandLine::parse hands back everything in
 * its result.
 */
#include "device/FixedOSDescription.h"
#include "device/OSDescription.h"
#include "shell/AppContext.h"
#include "shell/CommandLine.h"
#include "shell/OSCheck.h"

#include <QtTest>

class TestOSCheck : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a description and what OSCheck must make of it. The rows that are recognised
    // have four words: "iPhone", "OS", a version and a model such as "iPhone7,2". The expected
    // device is the matching part of the model and not always the whole of it, and iphone is also
    // true for iPad and iPod models.
    void profile_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("iphone");
        QTest::addColumn<bool>("iphone6");

        QTest::newRow("iPhone 6") << "iPhone OS 8.1 iPhone7,2"
                                  << "iPhone" << true << true;
        // A substring test, not a prefix test: "iPhone10,3" contains "iPhone1".
        QTest::newRow("iPhone X") << "iPhone OS 11.0 iPhone10,3"
                                  << "iPhone1" << true << true;
        // The model number is not the marketing number: "iPhone6,1" is the 5s, so isiphone6 stays
        // false although a 6 stands in the name.
        QTest::newRow("iPhone 5s") << "iPhone OS 7.1 iPhone6,1"
                                   << "iPhone" << true << false;
        // "iPhone1,1" also contains "iPhone1", the text that the iPhone X row matches. The longer
        // name has to win, and isiphone6 must then be false.
        QTest::newRow("first iPhone") << "iPhone OS 3.1 iPhone1,1"
                                      << "iPhone1,1" << true << false;
        QTest::newRow("iPad Air 2") << "iPhone OS 9.0 iPad5,3"
                                    << "iPad" << true << false;
        QTest::newRow("iPad 2") << "iPhone OS 6.0 iPad2,1"
                                << "iPad2" << true << false;
        QTest::newRow("iPod touch 4") << "iPhone OS 6.0 iPod4,1"
                                      << "iPod4,1" << true << false;
        QTest::newRow("iPod touch 5") << "iPhone OS 8.0 iPod5,1"
                                      << "iPod" << true << false;
        QTest::newRow("unknown model") << "iPhone OS 8.0 Watch1,1"
                                       << "unknown" << false << false;
        // The model is the fourth word, so with the version as the last word nothing is left to
        // recognise.
        QTest::newRow("three words") << "iPhone OS 8.1"
                                     << "unknown" << false << false;
        QTest::newRow("one word") << "iPhone"
                                  << "unknown" << false << false;
        QTest::newRow("empty") << ""
                               << "unknown" << false << false;
        QTest::newRow("Android") << "Linux 3.4.0-perf-g7ea2d9f Android"
                                 << "unknown" << false << false;
        // The fourth word here is "x" and the first two are "Android OS", so a model name in the
        // third place counts for nothing.
        QTest::newRow("iPhone name elsewhere") << "Android OS iPhone7,2 x"
                                               << "unknown" << false << false;
        // Double space: the second word is empty, so the text is not "iPhone OS".
        QTest::newRow("double space") << "iPhone  OS 8.1 iPhone7,2"
                                      << "unknown" << false << false;
        // "X" cannot be read as a number. The device is still an iPhone, but isiphone6 must stay
        // false.
        QTest::newRow("model not a number") << "iPhone OS 8.1 iPhoneX,2"
                                            << "iPhone" << true << false;
    }

    void profile() {
        QFETCH(QString, description);
        QFETCH(QString, device);
        QFETCH(bool, iphone);
        QFETCH(bool, iphone6);
        AppContext context;
        // Installed after the context is built, because a new context starts with the description
        // of the host and not with one set earlier.
        OSDescription::install(std::make_unique<FixedOSDescription>(description));
        QCOMPARE(OSCheck::getDevice(), device);
        // Asking for the device does not set the flag: it is still false here for the iPhone rows
        // too, and check() is the call that fills it in.
        QVERIFY(!OSCheck::iphone());
        OSCheck::check();
        QCOMPARE(OSCheck::iphone(), iphone);
        QCOMPARE(OSCheck::isiphone6(), iphone6);
    }

    // Installs no description, so the one of the machine running the test is used. The first check
    // guards that assumption; on a host that calls itself "iPhone OS" the rest would prove
    // nothing.
    void desktopIsUnknown() {
        AppContext context;
        QVERIFY(!OSDescription::current().text().startsWith(QLatin1String("iPhone OS")));
        QCOMPARE(OSCheck::getDevice(), QString(OSCheck::UNKNOWN));
        OSCheck::check();
        QVERIFY(!OSCheck::iphone());
    }

    void eachContextStartsClean() {
        {
            AppContext context;
            OSDescription::install(
                std::make_unique<FixedOSDescription>(QStringLiteral("iPhone OS 8.1 iPhone7,2")));
            OSCheck::check();
            QVERIFY(OSCheck::isiphone6());
        }
        // The first context has ended with its block. Neither its flags nor its installed
        // description may show up in this one, although check() has not been called again.
        AppContext context;
        QVERIFY(!OSCheck::isiphone6());
        QCOMPARE(OSCheck::getDevice(), QString(OSCheck::UNKNOWN));
    }

    // In the rows where ok is false, the sizes and paths are fillers: commandLine() returns before
    // it compares them.
    void commandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("config");

        QTest::newRow("defaults") << QStringList{} << true << 540 << 960 << ""
                                  << "";
        QTest::newRow("all") << QStringList{"--size", "1080x1920", "--profile",
                                            "/tmp/p", "--config",  "/tmp/k.ini"}
                             << true << 1080 << 1920 << "/tmp/p"
                             << "/tmp/k.ini";
        // The value may follow an equals sign, and a capital X separates the numbers as well:
        // "320X480" gives width 320 and height 480.
        QTest::newRow("equals form")
            << QStringList{"--size=320X480", "--config=a.ini"} << true << 320 << 480 << ""
            << "a.ini";
        QTest::newRow("size zero") << QStringList{"--size", "0x960"} << false << 0 << 0 << ""
                                   << "";
        QTest::newRow("size words") << QStringList{"--size", "big"} << false << 0 << 0 << ""
                                    << "";
        // Well formed and made of positive numbers, but refused for its width of 99999.
        QTest::newRow("size huge") << QStringList{"--size", "99999x10"} << false << 0 << 0 << ""
                                   << "";
        QTest::newRow("size missing value") << QStringList{"--size"} << false << 0 << 0 << ""
                                            << "";
        QTest::newRow("unknown option") << QStringList{"--colour"} << false << 0 << 0 << ""
                                        << "";
    }

    void commandLine() {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        // A value left in the environment would become the config file in the rows that expect
        // none.
        qunsetenv("KIDLARK_CONFIG");
        // The parser is given the program name first, as in argv, so the rows leave it out.
        args.prepend(QStringLiteral("kidlark"));
        const CommandLine::Result result = CommandLine::parse(args);
        QCOMPARE(result.ok, ok);
        // A refused command line must explain itself; what the options hold in that case is not
        // checked.
        if (!ok) {
            QVERIFY(!result.error.isEmpty());
            return;
        }
        QTEST(result.options.width, "width");
        QTEST(result.options.height, "height");
        QTEST(result.options.profileDir, "profile");
        QTEST(result.options.configFile, "config");
    }

    // Zero is a valid splash time, while a negative number or a word makes the whole parse fail.
    void debugAndSplashOptions_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("debug");
        QTest::addColumn<int>("splashMs");
        QTest::newRow("quiet, 3 s splash") << QStringList{} << true << false << 3000;
        QTest::newRow("debug") << QStringList{"--debug"} << true << true << 3000;
        QTest::newRow("short splash") << QStringList{"--splash-ms", "0"} << true << false << 0;
        QTest::newRow("splash in words")
            << QStringList{"--splash-ms", "soon"} << false << false << 0;
        QTest::newRow("negative splash") << QStringList{"--splash-ms=-5"} << false << false << 0;
    }
    void debugAndSplashOptions() {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        args.prepend(QStringLiteral("kidlark"));
        const CommandLine::Result result = CommandLine::parse(args);
        QCOMPARE(result.ok, ok);
        if (!ok)
            return;
        QTEST(result.debug, "debug");
        QTEST(result.splashMs, "splashMs");
    }

    // The variable supplies the config file only when the option is missing; with both present,
    // "x.ini" from the command line wins over the environment.
    void configFromEnvironment() {
        qputenv("KIDLARK_CONFIG", "/tmp/from-env.ini");
        QCOMPARE(CommandLine::parse({"kidlark"}).options.configFile, QString("/tmp/from-env.ini"));
        QCOMPARE(CommandLine::parse({"kidlark", "--config", "x.ini"}).options.configFile,
                 QString("x.ini"));
        // The environment is shared by the whole process, so the variable must not stay set for
        // later tests.
        qunsetenv("KIDLARK_CONFIG");
    }
};

QTEST_GUILESS_MAIN(TestOSCheck)
#include "tst_oscheck.moc"
