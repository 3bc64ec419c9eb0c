#include "protocol/CommandLine.h"

#include "protocol/Amf3.h"
#include "protocol/Zlib.h"

namespace protocol {

namespace {

QByteArray packList(const QVariantList &list) {
    return zlib::compress(amf3::encode(list)).toBase64();
}

Result<QVariantList> unpackList(QByteArrayView field, const char *name,
                                const DecodeLimits &limits) {
    using R = Result<QVariantList>;
    const auto where = QString::fromLatin1(name);
    const auto base64 = QByteArray::fromBase64Encoding(field.toByteArray(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!base64)
        return R::failure(QStringLiteral("command line: %1 field is not Base64").arg(where));
    auto inflated = zlib::inflate(*base64, kMaxInflatedBytes);
    if (!inflated)
        return R::failure(
            QStringLiteral("command line: %1 field: %2").arg(where, inflated.error()));
    auto value = amf3::decode(*inflated, limits);
    if (!value)
        return R::failure(QStringLiteral("command line: %1 field: %2").arg(where, value.error()));
    if (value->typeId() != QMetaType::QVariantList)
        return R::failure(QStringLiteral("command line: %1 field is not an AMF3 list").arg(where));
    return value->toList();
}

} // namespace

QByteArray encodeCommandLine(const QVariantList &headers, const QVariantList &params) {
    QByteArray line(kCommandLinePrefix);
    line += ' ';
    line += packList(headers);
    line += ' ';
    line += packList(params);
    line += "\r\n";
    return line;
}

Result<CommandLine> decodeCommandLine(QByteArrayView line, const DecodeLimits &limits) {
    using R = Result<CommandLine>;
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    const QByteArrayView prefix(kCommandLinePrefix);
    if (!line.startsWith(prefix) || line.size() <= prefix.size() || line[prefix.size()] != ' ')
        return R::failure(QStringLiteral("command line: does not start with \"%1 \"")
                              .arg(QLatin1String(kCommandLinePrefix)));
    const QByteArrayView rest = line.sliced(prefix.size() + 1);
    const qsizetype space = rest.indexOf(' ');
    if (space < 0)
        return R::failure(QStringLiteral("command line: no space between the two fields"));
    auto headers = unpackList(rest.first(space), "header", limits);
    if (!headers)
        return R::failure(headers.error());
    auto params = unpackList(rest.sliced(space + 1), "parameter", limits);
    if (!params)
        return R::failure(params.error());
    return CommandLine{std::move(headers).value(), std::move(params).value()};
}

} // namespace protocol
