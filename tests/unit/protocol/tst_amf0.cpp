// AMF0 codec and the remoting packet built on it.
#include "ProtocolTestHelpers.h"

#include "protocol/Amf0.h"
#include "protocol/AmfPacket.h"

#include <QtTest>

using namespace protocol;
using protocoltest::hex;
using protocoltest::spacedHex;

Q_DECLARE_METATYPE(QVariant)

namespace {
// Compares sizes before indexing, then the members one by one. Bodies are compared as QVariants,
// for which int 1 and double 1.0 are equal; the round trip relies on this because AMF0 has just
// the double.
bool samePacket(const AmfPacket &a, const AmfPacket &b) {
    if (a.version != b.version || a.headers.size() != b.headers.size() ||
        a.messages.size() != b.messages.size())
        return false;
    for (qsizetype i = 0; i < a.headers.size(); ++i)
        if (a.headers[i].name != b.headers[i].name ||
            a.headers[i].mustUnderstand != b.headers[i].mustUnderstand ||
            a.headers[i].value != b.headers[i].value)
            return false;
    for (qsizetype i = 0; i < a.messages.size(); ++i)
        if (a.messages[i].targetUri != b.messages[i].targetUri ||
            a.messages[i].responseUri != b.messages[i].responseUri ||
            a.messages[i].body != b.messages[i].body)
            return false;
    return true;
}
} // namespace

class TestAmf0 : public QObject {
    Q_OBJECT

private slots:
    void encodeVectors_data();
    void encodeVectors();
    void decodeTypes_data();
    void decodeTypes();
    void badInput_data();
    void badInput();
    void requestPacketLayout();
    void packetRoundTrip();
    void packetLengths();
    void badPackets_data();
    void badPackets();
};

// Each row pairs a value with its exact bytes: a marker byte, then the payload with big-endian
// lengths and numbers.
void TestAmf0::encodeVectors_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("bytes");
    auto row = [](const char *name, const QVariant &v, const char *h) {
        QTest::newRow(name) << v << hex(h);
    };
    row("number", 1, "00 3f f0 00 00 00 00 00 00");
    row("true", true, "01 01");
    row("string", QStringLiteral("ab"), "02 00 02 61 62");
    // After the marker come names with a two-byte length, each followed by its value. An empty
    // name, 00 00, and the end marker 09 close the object.
    row("object", QVariantMap{{"a", 1}}, "03 00 01 61 00 3f f0 00 00 00 00 00 00 00 00 09");
    row("hash", QVariantHash{{"a", 1}}, "03 00 01 61 00 3f f0 00 00 00 00 00 00 00 00 09");
    // An invalid variant is written as null, so it doesn't come back as it was: decoding 05 gives
    // a nullptr variant, and only 06 or 0d give an invalid one.
    row("null", QVariant(), "05");
    row("strict array", QVariantList{1, "a"},
        "0a 00 00 00 02 00 3f f0 00 00 00 00 00 00 02 00 01 61");
    // Eight bytes of milliseconds as a double, then two bytes of time zone, written as zero.
    row("date", QDateTime::fromMSecsSinceEpoch(0, Qt::UTC), "0b 00 00 00 00 00 00 00 00 00 00");
    // 11 switches to AMF3 for one value. There 0c is a byte array and 03 is its length 1 shifted
    // left with the inline bit set.
    row("byte array goes out as AMF3", QByteArray("A"), "11 0c 03 41");
}

void TestAmf0::encodeVectors() {
    QFETCH(QVariant, value);
    QFETCH(QByteArray, bytes);
    // Compared as spaced hex so that a failure prints readable bytes.
    QCOMPARE(spacedHex(amf0::encode(value)), spacedHex(bytes));
}

void TestAmf0::decodeTypes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVariant>("expected");
    auto row = [](const char *name, const QByteArray &bytes, const QVariant &v) {
        QTest::newRow(name) << bytes << v;
    };
    const QVariantMap a1{{"a", 1.0}};
    row("number", hex("00 40 45 40 00 00 00 00 00"), 42.5);
    row("false", hex("01 00"), false);
    // The length counts UTF-8 bytes, not characters: two characters take six bytes.
    row("string", hex("02 00 06 e6 b1 89 e5 ad 97"), QStringLiteral("汉字"));
    row("object", hex("03 00 01 61 05 00 00 09"), QVariantMap{{"a", QVariant::fromValue(nullptr)}});
    row("null", hex("05"), QVariant::fromValue(nullptr));
    row("undefined", hex("06"), QVariant());
    row("unsupported", hex("0d"), QVariant());
    // Containers are numbered as they are entered. The outer array is 0 and the object inside it
    // is 1, so 07 00 01 repeats the object.
    row("reference", hex("0a 00 00 00 02 03 00 01 61 00 3f f0 00 00 00 00 00 00 00 00 09 07 00 01"),
        QVariantList{a1, a1});
    // The members end at the empty name and 09, as in an object, and the array's keys remain
    // strings.
    row("ecma array", hex("08 00 00 00 01 00 01 30 02 00 01 78 00 00 09"), QVariantMap{{"0", "x"}});
    row("strict array", hex("0a 00 00 00 01 01 01"), QVariantList{true});
    row("date", hex("0b 42 78 88 e0 0d 80 00 00 00 00"),
        QDateTime::fromMSecsSinceEpoch(1686009600000, Qt::UTC));
    row("long string", hex("0c 00 00 00 02 68 69"), QStringLiteral("hi"));
    // 70000 is more than the 65535 a two-byte length can hold, so the encoder has to choose the
    // long string form and the decoder has to read it back.
    row("long string of 70000", amf0::encode(QString(70000, 'x')), QString(70000, 'x'));
    row("xml document", hex("0f 00 00 00 04 3c 61 2f 3e"), QStringLiteral("<a/>"));
    // The class name P is read past and dropped; only the members reach the map.
    row("typed object", hex("10 00 01 50 00 01 61 00 3f f0 00 00 00 00 00 00 00 00 09"), a1);
    // Inside the AMF3 array, 06 03 78 spells out "x" and enters it in the text table as 0; 06 00
    // then refers to it.
    row("switch to AMF3", hex("11 09 05 01 06 03 78 06 00"), QVariantList{"x", "x"});
    // Each item has its own 11 switch, yet the second is just a reference to text 0. It resolves
    // only if the AMF3 tables live as long as the whole document rather than one switch.
    row("AMF3 tables kept across switches", hex("0a 00 00 00 02 11 06 03 78 11 06 00"),
        QVariantList{"x", "x"});
    // AMF0 texts share the document's texts with AMF3: references count AMF3 texts only.
    row("AMF0 text between AMF3 texts",
        hex("0a 00 00 00 04 11 06 03 78 02 00 01 61 11 06 03 79 11 06 02"),
        QVariantList{"x", "a", "y", "y"});
}

void TestAmf0::decodeTypes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QVariant, expected);
    const auto decoded = amf0::decode(bytes);
    QVERIFY2(decoded.ok(), qPrintable(decoded.error()));
    // Types are compared separately because QVariant equality would let an int pass for a double.
    QCOMPARE(decoded->typeId(), expected.typeId());
    QCOMPARE(*decoded, expected);
    // The flat form holds the same value.
    const auto flat = amf0::decodeDocument(bytes);
    QVERIFY2(flat.ok(), qPrintable(flat.error()));
    QCOMPARE(flat->toVariant(), expected);
    // The flat form must also account for every input byte, not just produce the right value.
    QCOMPARE(flat->consumed(), bytes.size());
}

void TestAmf0::badInput_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    auto row = [](const char *name, const QByteArray &bytes, const char *error) {
        QTest::newRow(name) << bytes << QString::fromLatin1(error);
    };
    row("nothing", {}, "amf0: truncated");
    row("movie clip", hex("04"), "unsupported marker 0x04");
    row("record set", hex("0e"), "unsupported marker 0x0e");
    row("object end alone", hex("09"), "object end marker outside an object");
    // Nothing has been entered yet, so even index 0 lies outside the table.
    row("reference beyond the table", hex("07 00 00"), "reference 0 beyond a table of 0");
    // The object enters the table before its members are read, so index 0 exists but is still
    // being built. Following it would create a cycle.
    row("object that refers to itself", hex("03 00 01 61 07 00 00 00 00 09"), "contains it");
    row("truncated number", hex("00 3f"), "truncated");
    row("string beyond the bytes", hex("02 00 05 61"), "length 5 beyond the 1 bytes left");
    // The length is 4294967295. It has to be treated as unsigned; as a signed 32-bit number it
    // would be -1 and pass a plain upper-bound check.
    row("long string beyond the bytes", hex("0c ff ff ff ff"), "beyond");
    // An item takes at least one byte, so a count of 65536 with no bytes left can be refused
    // before room is made for it.
    row("strict array count beyond", hex("0a 00 01 00 00"), "strict array of 65536 items");
    row("unterminated object", hex("03 00 01 61 05"), "truncated");
    row("bad AMF3 after the switch", hex("11 12"), "amf3: unknown marker 0x12");
    row("trailing bytes", hex("05 05"), "1 bytes after the value");
    // The outer array is container 0 and the 60 nested arrays start at 1. The second item goes
    // four arrays down and then refers to 1, giving 1 + 4 + 60 = 65 levels, although no part of
    // the input is written that deep.
    row("reference that nests too deep",
        hex("0a 00 00 00 02") + hex("0a 00 00 00 01").repeated(60) + hex("05") +
            hex("0a 00 00 00 01").repeated(4) + hex("07 00 01"),
        "reference 1 nests deeper than 64");
    // The depth carries over the switch: 10 AMF0 levels and 55 AMF3 levels make 65, one too many,
    // though neither part is over the limit alone.
    row("AMF3 value that nests too deep after a switch",
        hex("0a 00 00 00 01").repeated(10) + hex("11") + hex("09 03 01").repeated(55) + hex("01"),
        "amf3: nesting deeper than 64");
    row("65 nested arrays", hex("0a 00 00 00 01").repeated(65) + hex("05"),
        "nesting deeper than 64");
    row("60 AMF0 and 5 AMF3 levels",
        hex("0a 00 00 00 01").repeated(60) + hex("11") + hex("09 03 01").repeated(5) + hex("01"),
        "amf3: nesting deeper than 64");
}

void TestAmf0::badInput() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const auto decoded = amf0::decode(bytes);
    QVERIFY(!decoded.ok());
    QVERIFY2(decoded.error().contains(error), qPrintable(decoded.error()));
    const auto flat = amf0::decodeDocument(bytes);
    QVERIFY(!flat.ok());
    // Both decoding routes must fail with identical text, so callers can switch between them
    // without handling errors differently.
    QCOMPARE(flat.error(), decoded.error());
    // The other side of the limit: 64 nested arrays are still accepted.
    QVERIFY(amf0::decode(hex("0a 00 00 00 01").repeated(64) + hex("05")).ok());
}

void TestAmf0::requestPacketLayout() {
    // What a remoting call of Say with two byte arrays puts on the wire.
    AmfPacket packet;
    packet.messages.append(
        {"PushService.Say", "/1", QVariantList{QByteArray("H"), QByteArray("B")}});
    const QByteArray body = hex("0a 00 00 00 02 11 0c 03 48 11 0c 03 42");
    // Version 3, which is the packet's default, no headers and one message. 00 0f is the length of
    // the 15-character name, and 00 00 00 0d the body's 13 bytes: five for the array head and four
    // for each byte array.
    QByteArray expected = hex("00 03 00 00 00 01 00 0f") + "PushService.Say" + hex("00 02") + "/1" +
                          hex("00 00 00 0d") + body;
    QCOMPARE(spacedHex(encodeAmfPacket(packet)), spacedHex(expected));
}

void TestAmf0::packetRoundTrip() {
    AmfPacket answer;
    answer.headers.append({"AppendToGatewayUrl", false, QStringLiteral("?id=1")});
    answer.headers.append({"Credentials", true, QVariantMap{{"userid", "u"}}});
    answer.messages.append({"/1/onResult", "null",
                            QVariantMap{{"Success", true},
                                        {"Code", 0},
                                        {"Body", QVariantList{1, "two", QByteArray("3")}}}});
    answer.messages.append({"/2/onStatus", "null", QVariantMap{{"description", "failed"}}});
    // The same content has to survive under both version numbers, so the version must be carried
    // through without changing how the values are read.
    for (quint16 version : {quint16(3), quint16(0)}) {
        answer.version = version;
        const auto decoded = decodeAmfPacket(encodeAmfPacket(answer));
        QVERIFY2(decoded.ok(), qPrintable(decoded.error()));
        // AMF0 numbers are doubles; AMF3 keeps integers. Both compare equal as values.
        QVERIFY(samePacket(*decoded, answer));
    }
}

void TestAmf0::packetLengths() {
    // Unknown length (0xFFFFFFFF), and a length that leaves bytes after the value.
    const QByteArray unknown = hex("00 00 00 00 00 01 00 01 61 00 01 62 ff ff ff ff 05");
    const auto a = decodeAmfPacket(unknown);
    QVERIFY2(a.ok(), qPrintable(a.error()));
    QCOMPARE(a->messages[0].targetUri, QStringLiteral("a"));
    QVERIFY(amf0::decode(hex("05"))->typeId() == a->messages[0].body.typeId());
    // The length says 3 but the null takes one byte. The two spare bytes belong to the message and
    // are skipped, whereas a byte after the last message's length is refused below.
    const QByteArray padded = hex("00 00 00 00 00 01 00 01 61 00 01 62 00 00 00 03 05 00 00");
    QVERIFY(decodeAmfPacket(padded).ok());
}

void TestAmf0::badPackets_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << QByteArray() << "truncated";
    // Announces one header whose name has five bytes, with only one byte left.
    QTest::newRow("truncated header") << hex("00 03 00 01 00 05 61") << "beyond";
    QTest::newRow("body length beyond") << hex("00 03 00 00 00 01 00 01 61 00 01 62 00 00 00 09 05")
                                        << "value of 9 bytes with 1 left";
    // The value's bytes begin at 16: six for the version and the two counts, three for each of the
    // two names, and four for the length. The error gives both the offset inside the value and
    // this one.
    QTest::newRow("bad body")
        << hex("00 03 00 00 00 01 00 01 61 00 01 62 00 00 00 01 09")
        << "amf0: object end marker outside an object at offset 0 (value at packet offset 16)";
    // The length covers just the string marker. The rest of the string is present in the packet,
    // but a value must not read beyond its own length.
    QTest::newRow("value longer than its length")
        << hex("00 03 00 00 00 01 00 01 61 00 01 62 00 00 00 01 02 00 01 61") << "truncated";
    QTest::newRow("trailing bytes")
        << hex("00 03 00 00 00 01 00 01 61 00 01 62 00 00 00 01 05 ff") << "1 bytes after the last";
    // A count of 65535 messages with no data has to end in an error at the first message.
    QTest::newRow("more messages than data") << hex("00 03 00 00 ff ff") << "truncated";
}

void TestAmf0::badPackets() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const auto decoded = decodeAmfPacket(bytes);
    QVERIFY(!decoded.ok());
    QVERIFY2(decoded.error().contains(error), qPrintable(decoded.error()));
}

QTEST_GUILESS_MAIN(TestAmf0)
#include "tst_amf0.moc"
