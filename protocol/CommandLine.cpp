#include "protocol/CommandLine.h"

#include "protocol/Amf3.h"
#include "protocol/Amf3Reader.h"
#include "protocol/Base64.h"
#include "protocol/Inflater.h"
#include "protocol/Zlib.h"

#include <string_view>
#include <utility>

namespace protocol {

namespace {

QByteArray packList(const QVariantList &list) {
    return zlib::compress(amf3::encode(list)).toBase64();
}

// One of a line's two fields, with the texts its errors begin with: literals, because most
// hostile lines fail, and joining the parts for each costs more than their parse.
struct Field {
    const char *prefix; // before a decoder's own error
    QString notBase64;
    QString notList;
};

const Field &headerField() {
    static const Field f{
        "command line: header field: ", QStringLiteral("command line: header field is not Base64"),
        QStringLiteral("command line: header field is not an AMF3 list")};
    return f;
}

const Field &parameterField() {
    static const Field f{"command line: parameter field: ",
                         QStringLiteral("command line: parameter field is not Base64"),
                         QStringLiteral("command line: parameter field is not an AMF3 list")};
    return f;
}

// Base64 and then zlib of one field; inflate is the inflater's call the caller needs.
template <typename Inflate>
auto unpackField(QByteArrayView text, const Field &field, Inflate inflate) {
    using R = decltype(inflate(QByteArrayView()));
    QVarLengthArray<char, 512> compressed;
    if (!base64::decode(text, compressed))
        return R::failure(field.notBase64);
    auto inflated = inflate(QByteArrayView(compressed.data(), compressed.size()));
    if (!inflated)
        return R::failure(ErrorText::prefixed(field.prefix, inflated.takeErrorText()));
    return inflated;
}

Result<QVariantList> unpackList(Inflater &inflater, QByteArrayView text, const Field &field,
                                const DecodeLimits &limits) {
    using R = Result<QVariantList>;
    auto inflated = unpackField(text, field, [&](QByteArrayView blob) {
        return inflater.inflateView(blob, kMaxInflatedBytes);
    });
    if (!inflated)
        return R::failure(inflated.takeErrorText());
    auto value = amf3::decode(*inflated, limits);
    if (!value)
        return R::failure(ErrorText::prefixed(field.prefix, value.takeErrorText()));
    if (value->typeId() != QMetaType::QVariantList)
        return R::failure(field.notList);
    return value->toList();
}

// One field's AMF3 from its part of the inflated bytes, into a document the line's result
// holds already: a document is large to move.
Result<bool> readDocument(Amf3Document &doc, const QByteArray &inflated, qsizetype offset,
                          qsizetype length, const Field &field, const DecodeLimits &limits) {
    using R = Result<bool>;
    ErrorText error;
    if (!Amf3Reader::decodeInto(doc, inflated, true, limits, error, offset, length))
        return R::failure(ErrorText::prefixed(field.prefix, std::move(error)));
    if (!doc.root().isList())
        return R::failure(field.notList);
    return true;
}

// The prefix and the two fields of a line, or the error.
Result<std::pair<QByteArrayView, QByteArrayView>> splitLine(QByteArrayView line) {
    using R = Result<std::pair<QByteArrayView, QByteArrayView>>;
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    const QByteArrayView prefix(kCommandLinePrefix);
    // A literal, not built with arg(): most lines of a hostile stream fail here.
    static_assert(std::string_view(kCommandLinePrefix) == "QuarnCommandAMF");
    if (!line.startsWith(prefix) || line.size() <= prefix.size() || line[prefix.size()] != ' ')
        return R::failure(QStringLiteral("command line: does not start with \"QuarnCommandAMF \""));
    const QByteArrayView rest = line.sliced(prefix.size() + 1);
    const qsizetype space = rest.indexOf(' ');
    if (space < 0)
        return R::failure(QStringLiteral("command line: no space between the two fields"));
    return std::pair{rest.first(space), rest.sliced(space + 1)};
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
    Inflater inflater; // one zlib state for both fields
    return decodeCommandLine(line, inflater, limits);
}

Result<CommandLine> decodeCommandLine(QByteArrayView line, Inflater &inflater,
                                      const DecodeLimits &limits) {
    using R = Result<CommandLine>;
    auto fields = splitLine(line);
    if (!fields)
        return R::failure(fields.takeErrorText());
    auto headers = unpackList(inflater, fields->first, headerField(), limits);
    if (!headers)
        return R::failure(headers.takeErrorText());
    auto params = unpackList(inflater, fields->second, parameterField(), limits);
    if (!params)
        return R::failure(params.takeErrorText());
    return CommandLine{std::move(headers).value(), std::move(params).value()};
}

Result<CommandLineDocuments> decodeCommandLineDocuments(QByteArrayView line,
                                                        const DecodeLimits &limits) {
    Inflater inflater;
    return decodeCommandLineDocuments(line, inflater, limits);
}

Result<CommandLineDocuments> decodeCommandLineDocuments(QByteArrayView line, Inflater &inflater,
                                                        const DecodeLimits &limits) {
    using R = Result<CommandLineDocuments>;
    auto fields = splitLine(line);
    if (!fields)
        return R::failure(fields.takeErrorText());
    // Both fields inflate into one buffer, which both documents keep. The errors still come
    // field by field: a header that does not decode goes before a bad parameter field.
    // Room for both at once, about what each field's own first step would reserve (four times
    // its compressed bytes, three quarters of its Base64), so the second does not move the first;
    // taken when the first field is Base64, since most hostile lines fail before.
    QByteArray inflated;
    const auto append = [&](QByteArrayView blob) {
        if (inflated.capacity() == 0)
            inflated.reserve(3 * (fields->first.size() + fields->second.size()) + 512);
        return inflater.inflateAppend(blob, inflated, kMaxInflatedBytes);
    };
    auto headerBytes = unpackField(fields->first, headerField(), append);
    if (!headerBytes)
        return R::failure(headerBytes.takeErrorText());
    auto paramBytes = unpackField(fields->second, parameterField(), append);
    R result{CommandLineDocuments()};
    if (auto read = readDocument(result->headers, inflated, 0, *headerBytes, headerField(), limits);
        !read)
        return R::failure(read.takeErrorText());
    if (!paramBytes)
        return R::failure(paramBytes.takeErrorText());
    if (auto read = readDocument(result->params, inflated, *headerBytes, *paramBytes,
                                 parameterField(), limits);
        !read)
        return R::failure(read.takeErrorText());
    return result;
}

} // namespace protocol
