/*
 * Cuts raw bytes into pieces, feeds them to the HTTP parser and compares the requests, bodies and
 * refusal codes that come out; form decoding is checked apart from it. Functions ending in _data
 * fill a table, and QTest runs the function of the same name once per row, which picks up its
 * columns by name. The parser is driven in a fixed cycle: feed() adds bytes, next() is asked for a
 * step, and each Request step is followed by take(). A Refused step ends the reading, and
 * refusal() then gives the status code.
 */
#include "server/ApiRequest.h"
#include "server/HttpParser.h"

#include <QTest>

// The request parser on its own: what it makes of bytes however they are cut into reads.
class tst_HttpParser : public QObject {
    Q_OBJECT

private slots:
    void readsRequests_data();
    void readsRequests();
    void bodyLimitComesFromTheHead();
    void formFieldsDecode_data();
    void formFieldsDecode();
};

namespace {

// A refusal of 0 means that nothing was refused; requests read before a refusal stay in the list.
struct Outcome {
    QList<HttpMessage> requests;
    int refusal = 0;
};

// Feeds the bytes in pieces of the given size and takes every request.
Outcome parse(const QByteArray &bytes, qsizetype piece) {
    // Every path but /big gets a limit of 10 body bytes, which the rows about the limit count on.
    HttpParser parser(
        [](const HttpMessage &head) { return head.path == QLatin1String("/big") ? 1000 : 10; });
    Outcome out;
    // The last piece may be shorter than the others, hence the qMin: 16 bytes in pieces of 7 are
    // fed as 7, 7 and 2. The piece must be above 0 for the loop to advance.
    for (qsizetype at = 0; at < bytes.size() && out.refusal == 0; at += piece) {
        parser.feed(QByteArrayView(bytes).sliced(at, qMin(piece, bytes.size() - at)));
        // One piece can complete several requests, so next() is asked until it needs more bytes.
        // The break leaves only this inner loop; the refusal code, no longer 0, ends the outer
        // one.
        for (HttpParser::Step step = parser.next(); step != HttpParser::NeedMore;
             step = parser.next()) {
            if (step == HttpParser::Refused) {
                out.refusal = parser.refusal();
                break;
            }
            out.requests.append(parser.take());
        }
    }
    return out;
}

} // namespace

void tst_HttpParser::readsRequests_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("paths"); // of the requests read, in order
    QTest::addColumn<QByteArray>("lastBody");
    QTest::addColumn<int>("refusal");
    QTest::newRow("one GET") << QByteArray("GET /a?x=1 HTTP/1.1\r\nHost: h\r\n\r\n")
                             << QStringList{"/a"} << QByteArray() << 0;
    QTest::newRow("bare line ends")
        << QByteArray("GET /a HTTP/1.1\nHost: h\n\n") << QStringList{"/a"} << QByteArray() << 0;
    // The line end after "abc" lies beyond the three bytes of the body, so it must be passed over
    // as an empty line before the next request line.
    QTest::newRow("POST with body, then GET")
        << QByteArray("POST /p HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc\r\n"
                      "GET /q HTTP/1.0\r\n\r\n")
        << QStringList{"/p", "/q"} << QByteArray() << 0;
    // %6C is "l" and %20 a space, while each double slash becomes a single one.
    QTest::newRow("decoded path, slashes made one")
        << QByteArray("GET //App//%6Cogin%20x HTTP/1.1\r\n\r\n") << QStringList{"/App/login x"}
        << QByteArray() << 0;
    QTest::newRow("absolute target") << QByteArray("GET http://h:1/w?q HTTP/1.1\r\n\r\n")
                                     << QStringList{"/w"} << QByteArray() << 0;
    QTest::newRow("body at the limit") << QByteArray("POST /p HTTP/1.1\r\nContent-Length: "
                                                     "10\r\n\r\n0123456789")
                                       << QStringList{"/p"} << QByteArray("0123456789") << 0;
    // No byte of the body is in the input: the length in the head is enough for the refusal.
    QTest::newRow("body over the limit")
        << QByteArray("POST /p HTTP/1.1\r\nContent-Length: 11\r\n\r\n") << QStringList{}
        << QByteArray() << 413;
    QTest::newRow("after a refusal nothing more")
        << QByteArray("BAD\r\n\r\nGET / HTTP/1.1\r\n\r\n") << QStringList{} << QByteArray() << 400;
    QTest::newRow("negative length") << QByteArray("POST /p HTTP/1.1\r\nContent-Length: -1\r\n\r\n")
                                     << QStringList{} << QByteArray() << 400;
    QTest::newRow("CR inside a header")
        << QByteArray("GET / HTTP/1.1\r\nA: b\rc\r\n\r\n") << QStringList{} << QByteArray() << 400;
    // The size is given because QByteArray would otherwise end the text at the NUL: 16 bytes of
    // request line, 6 of header and 4 of line ends make 26.
    QTest::newRow("NUL inside a header") << QByteArray("GET / HTTP/1.1\r\nA: b\0c\r\n\r\n", 26)
                                         << QStringList{} << QByteArray() << 400;
    QTest::newRow("tab and bytes above ASCII in a value")
        << QByteArray("GET /a HTTP/1.1\r\nA:\tb \xE7\x8F\xAD\r\n\r\n") << QStringList{"/a"}
        << QByteArray() << 0;
    QTest::newRow("DEL inside a header")
        << QByteArray("GET / HTTP/1.1\r\nA: b\x7F\r\n\r\n") << QStringList{} << QByteArray() << 400;
    QTest::newRow("name that is no token")
        << QByteArray("GET / HTTP/1.1\r\nA@b: c\r\n\r\n") << QStringList{} << QByteArray() << 400;
    QTest::newRow("control byte in the target")
        << QByteArray("GET /a\x01 HTTP/1.1\r\n\r\n") << QStringList{} << QByteArray() << 400;
    QTest::newRow("method that is no token")
        << QByteArray("G(T / HTTP/1.1\r\n\r\n") << QStringList{} << QByteArray() << 400;
    // Each header is well formed by itself, so only their number can be the cause of the refusal.
    QTest::newRow("too many headers")
        << "GET / HTTP/1.1\r\n" + QByteArray("A: b\r\n").repeated(65) + "\r\n"
        << QStringList{} << QByteArray() << 431;
}

// Cut anywhere, the bytes give the same requests.
void tst_HttpParser::readsRequests() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, paths);
    QFETCH(QByteArray, lastBody);
    QFETCH(int, refusal);
    // Pieces of one byte also cut between CR and LF and inside a %XX; the last size gives
    // everything in one feed.
    for (const qsizetype piece : {qsizetype(1), qsizetype(7), bytes.size()}) {
        const Outcome out = parse(bytes, piece);
        QStringList read;
        for (const HttpMessage &m : out.requests)
            read << m.path;
        QCOMPARE(read, paths);
        QCOMPARE(out.refusal, refusal);
        // An empty lastBody switches the comparison off, so rows without a body need no special
        // care.
        if (!out.requests.isEmpty() && !lastBody.isEmpty())
            QCOMPARE(out.requests.last().body, lastBody);
    }
}

// The same length of 500 is taken for /big, with its limit of 1000, and refused for /small, with
// its limit of 10. One parser reads both, so the limit must be asked for anew with each head.
void tst_HttpParser::bodyLimitComesFromTheHead() {
    HttpParser parser([](const HttpMessage &head) { return head.path == "/big" ? 1000 : 10; });
    parser.feed("POST /big HTTP/1.1\r\nContent-Length: 500\r\n\r\n");
    // Only the head has arrived: a body within the limit is waited for, not refused.
    QCOMPARE(parser.next(), HttpParser::NeedMore);
    parser.feed(QByteArray(500, 'x'));
    QCOMPARE(parser.next(), HttpParser::Request);
    QCOMPARE(parser.take().body.size(), 500);
    // The refused head is known, and so is what of its body is still to come.
    parser.feed("POST /small HTTP/1.1\r\nContent-Length: 500\r\n\r\n12345");
    QCOMPARE(parser.next(), HttpParser::Refused);
    QCOMPARE(parser.refusal(), 413);
    QCOMPARE(parser.head().path, QStringLiteral("/small"));
    // Of the 500 bytes announced, 5 came along with the head, which leaves 495. Those 5 are not
    // kept in the buffer either.
    QCOMPARE(parser.unreadBody(), 495);
    QCOMPARE(parser.buffered(), 0);
}

void tst_HttpParser::formFieldsDecode_data() {
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("plus is a space") << QByteArray("a=x+y") << "a"
                                     << "x y";
    // The form must be split at & and = before decoding, or the decoded "&b=c+" would be split
    // again. A plus must likewise become a space before %2B is decoded, or the decoded plus would
    // be lost.
    QTest::newRow("encoded reserved") << QByteArray("a=%26b%3Dc%2B") << "a"
                                      << "&b=c+";
    QTest::newRow("first of repeated names") << QByteArray("a=1&a=2") << "a"
                                             << "1";
    QTest::newRow("UTF-8") << QByteArray("t=%E7%8F%AD") << "t" << QStringLiteral("班");
    QTest::newRow("name without value") << QByteArray("flag&b=1") << "flag"
                                        << "";
}

void tst_HttpParser::formFieldsDecode() {
    QFETCH(QByteArray, form);
    QFETCH(QString, name);
    QFETCH(QString, value);
    const QHash<QString, QString> fields = ApiRequest::parseForm(form);
    // QHash::value() gives an empty string for an absent name too, so only this check tells "flag"
    // without a value from a missing field.
    QVERIFY(fields.contains(name));
    QCOMPARE(fields.value(name), value);
    // A form of many names keeps no more than any action reads.
    QByteArray many;
    // The names all differ, so repeats cannot be what keeps the count down.
    for (int i = 0; i < 1000; ++i)
        many += "f" + QByteArray::number(i) + "=1&";
    QCOMPARE(ApiRequest::parseForm(many).size(), ApiRequest::kMaxFields);
}

QTEST_GUILESS_MAIN(tst_HttpParser)
#include "tst_httpparser.moc"
