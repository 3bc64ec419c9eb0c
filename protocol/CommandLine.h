#pragma once

#include "protocol/Amf3Document.h"
#include "protocol/Limits.h"
#include "protocol/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QVariantList>

namespace protocol {

class Inflater;

// The client-to-server chat command line:
//   "QuarnCommandAMF" SP base64(zlib(AMF3 header list)) SP base64(zlib(AMF3 param list)) CR LF
// Base64 is the standard alphabet with "=" padding and no line breaks.
inline constexpr char kCommandLinePrefix[] = "QuarnCommandAMF";

struct CommandLine {
    QVariantList headers;
    QVariantList params;
};

// The whole line including the final "\r\n". Each list is encoded as one AMF3 array with
// fresh reference tables. encodeCommandLine({}, {}) carries 09 01 01 in both fields.
QByteArray encodeCommandLine(const QVariantList &headers, const QVariantList &params);

// Decodes one line; the final "\r\n" (or a bare "\n") may be present or not. Fails on a
// wrong prefix, wrong separators, bad Base64, a zlib stream that is damaged or inflates
// beyond kMaxInflatedBytes, AMF3 that is bad or followed by trailing bytes, or a field that
// is not an AMF3 array with only a dense part.
Result<CommandLine> decodeCommandLine(QByteArrayView line, const DecodeLimits &limits = {});
// The same with the zlib state of the caller, which reads line after line.
Result<CommandLine> decodeCommandLine(QByteArrayView line, Inflater &inflater,
                                      const DecodeLimits &limits = {});

// The flat form of both lists, read in place (Amf3Value) without building QVariants: same
// checks and errors as decodeCommandLine.
struct CommandLineDocuments {
    Amf3Document headers;
    Amf3Document params;
};
Result<CommandLineDocuments> decodeCommandLineDocuments(QByteArrayView line,
                                                        const DecodeLimits &limits = {});
Result<CommandLineDocuments> decodeCommandLineDocuments(QByteArrayView line, Inflater &inflater,
                                                        const DecodeLimits &limits = {});

} // namespace protocol
