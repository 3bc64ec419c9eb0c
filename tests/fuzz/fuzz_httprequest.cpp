// The platform server's request reading from hostile bytes: the HTTP parser (request line,
// headers, bodies) fed in pieces of a size the first byte chooses, and the form parser. Cut
// anywhere, the bytes must read the same; whatever is read must keep its limits and read back
// the same when written out again. With the first byte's high bit set, the rest goes to the
// form parser alone, so that each run pays for one parser and forms are reached without a
// well-formed request around them; the bodies and queries of requests are read as forms on
// the deep sample.
#include "FuzzCommon.h"

#include "server/ApiRequest.h"
#include "server/HttpParser.h"

#include <QList>
#include <QUrl>
#include <QVarLengthArray>

namespace {

constexpr qint64 kBodyLimit = 4096;
constexpr HttpParser::Limits kLimits{2048, 16};

struct Reading {
    QVarLengthArray<HttpMessage, 4> requests;
    int refusal = 0;
};

FUZZ_HARNESS Reading readAll(QByteArrayView bytes, qsizetype piece) {
    HttpParser parser([](const HttpMessage &) { return kBodyLimit; }, kLimits);
    Reading out;
    for (qsizetype at = 0; at < bytes.size() && out.refusal == 0; at += piece) {
        parser.feed(bytes.sliced(at, qMin(piece, bytes.size() - at)));
        for (;;) {
            const HttpParser::Step step = parser.next();
            if (step == HttpParser::NeedMore)
                break;
            if (step == HttpParser::Refused) {
                out.refusal = parser.refusal();
                FUZZ_CHECK(parser.buffered() == 0);
                break;
            }
            out.requests.append(parser.take());
        }
        FUZZ_CHECK(parser.buffered() <= kLimits.maxHeadBytes + kBodyLimit + piece);
    }
    return out;
}

FUZZ_HARNESS bool sameRequest(const HttpMessage &a, const HttpMessage &b) {
    return a.method == b.method && a.target == b.target && a.path == b.path &&
           a.minorVersion == b.minorVersion && a.headers == b.headers && a.body == b.body;
}

FUZZ_HARNESS QByteArray encodeForm(const QHash<QString, QString> &fields) {
    QByteArray form;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        form += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value()) + '&';
    return form;
}

// Written out again, a form reads back the same (checked on one input in kDeepEvery: the
// QHash of QStrings it builds and writes out costs the address sanitizer more than the parse).
FUZZ_HARNESS void checkForm(QByteArrayView bytes, bool writeBack) {
    const QHash<QString, QString> fields = ApiRequest::parseForm(bytes);
    FUZZ_CHECK(fields.size() <= ApiRequest::kMaxFields);
    if (writeBack)
        FUZZ_CHECK(ApiRequest::parseForm(encodeForm(fields)) == fields);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    const bool deep = deepCheck(data, size);
    if (data[0] & 0x80) {
        checkForm(bytes, deep);
        return 0;
    }
    // Every run reads the bytes in pieces and checks what is read; the deep sample reads them
    // whole as well, and must get the same.
    const qsizetype piece = 1 + data[0] % 64;
    const Reading cut = readAll(bytes, piece);
    if (cut.refusal != 0) {
        static const QList<int> refusals{400, 413, 414, 431, 501, 505};
        FUZZ_CHECK(refusals.contains(cut.refusal));
    }
    for (const HttpMessage &m : cut.requests) {
        FUZZ_CHECK(!m.method.isEmpty() && m.body.size() == m.contentLength);
        FUZZ_CHECK(m.contentLength <= kBodyLimit);
        FUZZ_CHECK(m.path.isEmpty() || (m.path.startsWith('/') && !m.path.contains("//")));
    }
    if (!deep)
        return 0;
    const Reading whole = readAll(bytes, bytes.size() + 1);
    FUZZ_CHECK(whole.refusal == cut.refusal);
    FUZZ_CHECK(whole.requests.size() == cut.requests.size());
    for (qsizetype i = 0; i < whole.requests.size(); ++i) {
        const HttpMessage &m = whole.requests[i];
        FUZZ_CHECK(sameRequest(m, cut.requests[i]));
        // Forms have runs of their own (above); here they are read as the server reads them.
        checkForm(m.body, true);
        checkForm(m.query, true);
        // Written out again, the request reads back as it was.
        QByteArray again =
            m.method + ' ' + m.target + " HTTP/1." + QByteArray::number(m.minorVersion) + "\r\n";
        for (const auto &[name, value] : m.headers)
            again += name + ": " + value + "\r\n";
        again += "\r\n" + m.body;
        const Reading reread = readAll(again, again.size() + 1);
        FUZZ_CHECK(reread.refusal == 0 && reread.requests.size() == 1);
        FUZZ_CHECK(sameRequest(reread.requests[0], m));
    }
    return 0;
}
