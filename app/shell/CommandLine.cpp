/*
 * Turns the argument list into a Result without printing or exiting, leaving both to the caller.
 * Checks run in a fixed order (syntax, help, size, splash time) and the first failure returns at
 * once with ok false and an error text. Options after that point keep their defaults, so they mean
 * something only when ok is true and helpShown is false.
 */
#include "CommandLine.h"

#include "AppConfig.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {
// Far beyond any screen, small enough that a pixel count stays an int.
constexpr int kMaxSide = 10000;
} // namespace

CommandLine::Result CommandLine::parse(const QStringList &arguments) {
    Result result;
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Kidlark"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption size(QStringLiteral("size"),
                                  QStringLiteral("Window size, fixed at start (default 540x960)."),
                                  QStringLiteral("WxH"));
    const QCommandLineOption profile(
        QStringLiteral("profile"),
        QStringLiteral("Folder of the local store and the credential store."),
        QStringLiteral("DIR"));
    const QCommandLineOption config(
        QStringLiteral("config"),
        QStringLiteral("INI file overriding the built-in addresses (else KIDLARK_CONFIG)."),
        QStringLiteral("FILE"));
    const QCommandLineOption debug(QStringLiteral("debug"),
                                   QStringLiteral("Write the debug output (off otherwise)."));
    const QCommandLineOption splash(
        QStringLiteral("splash-ms"),
        QStringLiteral("How long the splash shows before the login screen (default 3000)."),
        QStringLiteral("MS"));
    parser.addOptions({size, profile, config, debug, splash});
    // Taken after the options are registered, so that they appear in it, and before parsing, so
    // that a failed parse can still show usage.
    result.usage = parser.helpText();

    if (!parser.parse(arguments)) {
        result.ok = false;
        result.error = parser.errorText();
        return result;
    }
    // Tested before the values, so --help wins even beside a malformed --size.
    if (parser.isSet(help)) {
        result.helpShown = true;
        return result;
    }
    if (parser.isSet(size)) {
        // Five digits at most keep toInt() from overflowing; the range check below then narrows
        // the result.
        static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
        const auto match = pattern.match(parser.value(size).trimmed());
        // No match yields 0, which shares the rejection of a real zero: "540" and "0x960" both
        // fail, while "540X960" passes.
        const int w = match.hasMatch() ? match.captured(1).toInt() : 0;
        const int h = match.hasMatch() ? match.captured(2).toInt() : 0;
        if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
            result.ok = false;
            result.error =
                QStringLiteral("--size wants WIDTHxHEIGHT in pixels, e.g. 540x960, not \"%1\"")
                    .arg(parser.value(size));
            return result;
        }
        result.options.width = w;
        result.options.height = h;
    }
    if (parser.isSet(splash)) {
        bool ok = false;
        const int ms = parser.value(splash).toInt(&ok);
        // Zero is accepted and means no added delay.
        if (!ok || ms < 0 || ms > 600000) {
            result.ok = false;
            result.error =
                QStringLiteral("--splash-ms wants milliseconds from 0 to 600000, not \"%1\"")
                    .arg(parser.value(splash));
            return result;
        }
        result.splashMs = ms;
    }
    result.debug = parser.isSet(debug);
    if (parser.isSet(profile))
        result.options.profileDir = parser.value(profile);
    // Reads the raw arguments rather than the parser, because configFileFrom() also supplies the
    // environment fallback.
    result.options.configFile = AppConfig::configFileFrom(arguments);
    return result;
}
