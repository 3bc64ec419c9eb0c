// Command lines (both directions of the codec), the server's line reader and zlib helpers.
#include "ProtocolTestHelpers.h"

#include "protocol/Amf3.h"
#include "protocol/Base64.h"
#include "protocol/CommandLine.h"
#include "protocol/CommandLineReader.h"
#include "protocol/Inflater.h"
#include "protocol/Zlib.h"

#include <QtTest>

using namespace protocol;
using protocoltest::hex;

namespace {
// Wraps raw AMF bytes as one field of a line, compressed first and then in Base64. The bytes are
// not checked, so a test can put broken AMF inside sound outer layers.
QByteArray field(const QByteArray &amf) {
    return zlib::compress(amf).toBase64();
}
// Joins the fields as given, without checking them; a space inside params therefore makes a line
// with three fields.
QByteArray line(const QByteArray &headers, const QByteArray &params) {
    return "QuarnCommandAMF " + headers + " " + params + "\r\n";
}
} // namespace

// Qt Test runs badLines and base64AsQtReadsIt once for each row that the slot with the same name
// and the ending _data adds.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void emptyListsLayout();
    void roundTrip();
    void badLines_data();
    void badLines();
    void readerCutsLines();
    void readerStopsOnEndlessLine();
    void inflateLimits();
    void base64AsQtReadsIt_data();
    void base64AsQtReadsIt();
};

void TestCommandLine::emptyListsLayout() {
    const QByteArray l = encodeCommandLine({}, {});
    QVERIFY(l.startsWith("QuarnCommandAMF "));
    QVERIFY(l.endsWith("\r\n"));
    // With the two bytes of the line end cut off, splitting at spaces must leave the prefix, the
    // headers and the parameters.
    const QList<QByteArray> parts = l.chopped(2).split(' ');
    QCOMPARE(parts.size(), 3);
    for (int i = 1; i <= 2; ++i) {
        const QByteArray zlibBytes = QByteArray::fromBase64(parts[i]);
        // qCompress puts a four-byte big-endian length in front of the stream, so its first byte
        // would be 0 for data this short.
        QCOMPARE(quint8(zlibBytes[0]), quint8(0x78)); // RFC 1950 header, not qCompress
        // The empty list in AMF3: 09 marks an array, the first 01 says it has no items, and the
        // second is the empty name that ends the named part.
        QCOMPARE(*zlib::inflate(zlibBytes), hex("09 01 01"));
    }
    // A line feed ends a line for the reader, so one inside a field would cut the command in two.
    QVERIFY(!l.contains('\n') || l.indexOf('\n') == l.size() - 1);
}

void TestCommandLine::roundTrip() {
    const QVariantList params{2,
                              1,
                              QStringLiteral("今天放学早"),
                              QStringLiteral("p01,p02"),
                              7,
                              QStringLiteral("小一班"),
                              QStringLiteral("class")};
    // The number is one past AMF3's integer range and comes back as a double; QVariant compares an
    // int and a double by value, so the lists still count as equal.
    const QVariantList headers{QStringLiteral("h"), 268435456};
    const auto decoded = decodeCommandLine(encodeCommandLine(headers, params));
    QVERIFY2(decoded.ok(), qPrintable(decoded.error()));
    QCOMPARE(decoded->params, params);
    QCOMPARE(decoded->headers, headers);
    // The second decoder returns documents instead of variant lists; converted to variants, they
    // must hold the same data.
    const auto flat = decodeCommandLineDocuments(encodeCommandLine(headers, params));
    QVERIFY2(flat.ok(), qPrintable(flat.error()));
    QCOMPARE(flat->params.toVariant(), QVariant(params));
    QCOMPARE(flat->headers.toVariant(), QVariant(headers));
    // Without its line end, or with a bare LF, too.
    QVERIFY(decodeCommandLine(encodeCommandLine({}, params).chopped(2)).ok());
    QVERIFY(decodeCommandLine(encodeCommandLine({}, params).chopped(2) + "\n").ok());
}

void TestCommandLine::badLines_data() {
    // Each row holds a whole line and a piece of the error it must cause. The piece shows which
    // layer refused the line: prefix, Base64, zlib or AMF3.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("error");
    const QByteArray empty = field(hex("09 01 01"));
    QTest::newRow("wrong prefix") << line(empty, empty).replace("Quarn", "Quark")
                                  << "does not start";
    // The prefix counts only together with the space after it, so this line gets the prefix error
    // and not the one for a missing field.
    QTest::newRow("prefix only") << QByteArray("QuarnCommandAMF") << "does not start";
    QTest::newRow("one field") << QByteArray("QuarnCommandAMF " + empty) << "no space";
    QTest::newRow("three fields") << line(empty, empty + " " + empty) << "not Base64";
    QTest::newRow("bad base64") << line(empty, "!!!!") << "parameter field is not Base64";
    // The Base64 is valid here, so the line gets as far as the inflater and fails there.
    QTest::newRow("not zlib") << line(empty, QByteArray("hello").toBase64()) << "damaged stream";
    // An empty field is valid Base64 for zero bytes, so the error comes from the zlib layer, which
    // finds no stream.
    QTest::newRow("empty field") << line(empty, "") << "truncated stream";
    QTest::newRow("truncated zlib")
        << line(empty, zlib::compress(hex("09 01 01")).chopped(3).toBase64()) << "truncated stream";
    // A well-formed AMF3 integer, refused only because a field must hold a list.
    QTest::newRow("not a list") << line(empty, field(hex("04 01"))) << "not an AMF3 list";
    // An array with a named entry, "k" with the value 1, cannot be given as a plain list and is
    // refused instead of losing the entry.
    QTest::newRow("associative array")
        << line(empty, field(hex("09 01 03 6b 04 01 01"))) << "not an AMF3 list";
    QTest::newRow("trailing AMF bytes") << line(empty, field(hex("09 01 01 00"))) << "bytes after";
    QTest::newRow("bad AMF in headers")
        << line(field(hex("09 03 01 06 02")), empty) << "header field: amf3: string reference";
    // The headers' errors come first, also when the parameter field is broken as well.
    QTest::newRow("bad AMF in headers, bad parameters")
        << line(field(hex("09 03 01 06 02")), "!!!!") << "header field: amf3: string reference";
    QTest::newRow("headers not a list, parameters not zlib")
        << line(field(hex("04 01")), QByteArray("hello").toBase64())
        << "header field is not an AMF3 list";
    // One byte over the limit. Zeros pack into a short line, so the size shows only while
    // inflating.
    QTest::newRow("zlib bomb") << line(empty, field(QByteArray(kMaxInflatedBytes + 1, '\0')))
                               << "larger than 16777216";
}

void TestCommandLine::badLines() {
    QFETCH(QByteArray, line);
    QFETCH(QString, error);
    const auto decoded = decodeCommandLine(line);
    QVERIFY(!decoded.ok());
    QVERIFY2(decoded.error().contains(error), qPrintable(decoded.error()));
    // Both decoders must refuse the same lines with exactly the same text.
    QCOMPARE(decodeCommandLineDocuments(line).error(), decoded.error());
}

void TestCommandLine::readerCutsLines() {
    const QByteArray a = encodeCommandLine({}, {1, QStringLiteral("u1"), QStringLiteral("名")});
    const QByteArray b = encodeCommandLine({}, {2, 1, QStringLiteral("hi")});
    // Holds, in order, a good line, a blank one, a bad one, a good one ended by a bare line feed
    // and a good one again.
    const QByteArray stream = a + "\r\n" + "QuarnCommandAMF bad bad\r\n" + b.chopped(2) + "\n" + a;
    CommandLineReader whole;
    const auto events = whole.feed(stream);
    QCOMPARE(events.size(), 4); // the blank line is skipped, the bad one reported
    QVERIFY(events[0].ok && !events[1].ok && events[2].ok && events[3].ok);
    QCOMPARE(events[2].command.params, (QVariantList{2, 1, "hi"}));
    // Tries each place where the stream can be split, including between a carriage return and its
    // line feed, and at both ends, where one of the two pieces is empty.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        CommandLineReader reader;
        auto got = reader.feed(stream.first(cut));
        got += reader.feed(stream.sliced(cut));
        QCOMPARE(got.size(), 4);
        QCOMPARE(got[3].command.params, events[3].command.params);
        // The stream ends with a line end, so no bytes may be left waiting.
        QCOMPARE(reader.bufferedBytes(), 0);
    }
}

void TestCommandLine::readerStopsOnEndlessLine() {
    CommandLineReader reader(64);
    // 40 bytes without a line end stay under the limit of 64 and are kept silently; the next 40
    // make 80, which gives one error and stops the reader.
    QVERIFY(reader.feed(QByteArray(40, 'A')).isEmpty());
    const auto events = reader.feed(QByteArray(40, 'A'));
    QCOMPARE(events.size(), 1);
    QVERIFY(!events[0].ok);
    QVERIFY(reader.failed());
    // Once the reader has failed, even a good line gives no event.
    QVERIFY(reader.feed(encodeCommandLine({}, {})).isEmpty());
    // A long line that does end is reported and reading goes on.
    CommandLineReader other(64);
    const auto more = other.feed(QByteArray(100, 'A') + "\n" + encodeCommandLine({}, {}));
    QCOMPARE(more.size(), 2);
    QVERIFY(!more[0].ok && more[1].ok);
    QVERIFY(!other.failed());
}

void TestCommandLine::inflateLimits() {
    const QByteArray data(1000, 'x');
    const QByteArray packed = zlib::compress(data);
    // The limit is inclusive: 1000 bytes pass with a limit of 1000 and fail with 999.
    QCOMPARE(*zlib::inflate(packed, 1000), data);
    QVERIFY(zlib::inflate(packed, 999).error().contains("larger than 999"));
    QVERIFY(zlib::inflate(packed + "x").error().contains("bytes after"));
    // The last byte of a zlib stream belongs to its checksum, so all the data is there and the
    // stream still counts as truncated.
    QVERIFY(zlib::inflate(packed.chopped(1)).error().contains("truncated"));
    QVERIFY(!zlib::inflate({}).ok());
    // No input is an error, but a stream that holds zero bytes is valid and gives an empty result.
    QCOMPARE(*zlib::inflate(zlib::compress({})), QByteArray());
    // One inflater for stream after stream, also after a bad one and after a large one.
    Inflater inflater;
    // The failed call must leave nothing behind that disturbs the calls after it.
    QVERIFY(!inflater.inflate(packed.chopped(1)).ok());
    QCOMPARE(*inflater.inflateView(zlib::compress(QByteArray(100000, 'y'))),
             QByteArray(100000, 'y'));
    QCOMPARE(*inflater.inflate(packed), data);
    // After a result of 100000 bytes, a short one must come back with its own length of 2 and no
    // remains of the earlier data.
    QCOMPARE(*inflater.inflateView(zlib::compress("ab")), QByteArrayView("ab"));
    // Appended to bytes already there, the cap counting this stream alone.
    QByteArray out("ab");
    QCOMPARE(*inflater.inflateAppend(packed, out, 1000), 1000);
    QCOMPARE(out, "ab" + data);
    // The buffer already holds 1002 bytes, yet a limit of 2 is enough because only the two new
    // bytes count. The returned number is also that of the new bytes.
    QCOMPARE(*inflater.inflateAppend(zlib::compress("cd"), out, 2), 2);
    QCOMPARE(out, "ab" + data + "cd");
    QVERIFY(inflater.inflateAppend(packed, out, 999).error().contains("larger than 999"));
}

void TestCommandLine::base64AsQtReadsIt_data() {
    QTest::addColumn<QByteArray>("text");
    // The texts vary the padding, the length, the unused low bits (the R in "QR==" sets one), the
    // URL alphabet and foreign characters. Each text is also its row's name, so a failure shows
    // the input.
    for (const char *t : {"",         "QQ==",   "QQ=",
                          "QQ",       "QUI=",   "QUI",
                          "QUJD",     "Q===",   "QQ==QQ==",
                          "QQ=a",     "Q",      "QQ== ",
                          "QUJ-",     "QUJ_",   "=",
                          "==",       "====",   "QQ===",
                          "AC==",     "QUJDRA", "QUJDRA=",
                          "QUJDRA==", "QUJDR",  "Q\nQ==",
                          "QR==",     "QQ=x=",  "eJzjZGQEAAAhAAw=",
                          "\xff\xfe", "+/+/"})
        QTest::newRow(t) << QByteArray(t);
}

void TestCommandLine::base64AsQtReadsIt() {
    QFETCH(QByteArray, text);
    // 512 is only the room kept inside the object; a longer result moves to the heap.
    QVarLengthArray<char, 512> ours;
    const bool ok = base64::decode(text, ours);
    // Qt's decoder serves as the reference. Without the abort option it would skip invalid
    // characters instead of refusing the text.
    const auto qt = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // Both must agree on whether the text is valid; the bytes are compared only when it is.
    QCOMPARE(ok, bool(qt));
    if (ok)
        QCOMPARE(QByteArray(ours.data(), ours.size()), qt.decoded);
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
