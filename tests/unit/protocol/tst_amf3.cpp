// AMF3 codec: byte-exact encoding, decoding of every type, and hostile input.
#include "ProtocolTestHelpers.h"

#include "protocol/Amf3.h"
#include "protocol/Amf3KeyTextSize.h"
#include "protocol/Amf3VariantBuilder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <limits>

using namespace protocol;
using protocoltest::hex;
using protocoltest::spacedHex;

Q_DECLARE_METATYPE(QVariant)

class TestAmf3 : public QObject {
    Q_OBJECT

private slots:
    void encodeVectors_data();
    void encodeVectors();
    void decodeTypes_data();
    void decodeTypes();
    void decodeKeepsIntegerAndDoubleApart();
    void badInput_data();
    void badInput();
    void nestingLimit();
    void referenceBombIsRefused();
    void referenceCannotNestDeeper();
    void dictionaryKeysCannotDoubleEachLevel();
    void keyTextSizesOfSharedAndNestedKeys();
    void containerKeysAreQtsCompactJson_data();
    void containerKeysAreQtsCompactJson();
    void prefixIgnoresTrailingBytes();
    void chatRecordRoundTripAndJson();
    void tablesCarryAcrossValues();
    void documentReadsInPlace();
    void byteOrderMarkIsAText();
};

// The rows fix the exact bytes at the edges of each form. Integers use seven bits per byte with
// the top bit meaning that more follow; lengths and counts are shifted left by one, with the low
// bit set for inline data and clear for a reference.
void TestAmf3::encodeVectors_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("bytes");
    auto row = [](const char *name, const QVariant &v, const char *h) {
        QTest::newRow(name) << v << hex(h);
    };
    row("empty list", QVariantList{}, "09 01 01");
    row("int 0", 0, "04 00");
    row("int 127", 127, "04 7f");
    // 81 00 is 1 times 128 plus 0. 16383 is the last value that fits two bytes, and 2097151 the
    // last that fits three.
    row("int 128", 128, "04 81 00");
    row("int 16383", 16383, "04 ff 7f");
    row("int 16384", 16384, "04 81 80 00");
    row("int 2097151", 2097151, "04 ff ff 7f");
    // A fourth byte carries eight bits instead of seven, so the earlier groups move up: 40 hex
    // shifted left by 15 is 2097152.
    row("int 2097152", 2097152, "04 80 c0 80 00");
    row("int max 2^28-1", 268435455, "04 bf ff ff ff");
    // Negative numbers are 29-bit two's complement, so -1 is all ones.
    row("int -1", -1, "04 ff ff ff ff");
    row("int min -2^28", -268435456, "04 c0 80 80 00");
    // One past the integer range on either side falls back to an eight-byte double, which keeps
    // the value exact.
    row("2^28 is a double", 268435456, "05 41 b0 00 00 00 00 00 00");
    row("-2^28-1 is a double", -268435457, "05 c1 b0 00 00 01 00 00 00");
    row("qint64 beyond int32", qint64(5000000000), "05 41 f2 a0 5f 20 00 00 00");
    row("quint64 in range", quint64(5), "04 05");
    // A double with no fraction that fits the integer range is written as an integer, so it comes
    // back as an int and not as a double.
    row("whole double", 3.0, "04 03");
    row("fraction", 1.5, "05 3f f8 00 00 00 00 00 00");
    // Equal to 0 in a comparison, but an integer has no sign for zero, so it has to stay a double.
    row("minus zero", -0.0, "05 80 00 00 00 00 00 00 00");
    row("true", true, "03");
    row("false", false, "02");
    // Both kinds of empty variant are written as null; encoding an invalid one doesn't give the
    // undefined marker 00.
    row("invalid variant", QVariant(), "01");
    row("nullptr", QVariant::fromValue(nullptr), "01");
    row("empty string", QString(), "06 01");
    row("string", QStringLiteral("ab"), "06 05 61 62");
    row("utf-8", QStringLiteral("汉"), "06 07 e6 b1 89");
    // "ab" is entered as text 0 and later written as 06 00. The empty text is written out as 06 01
    // each time and gets no reference.
    row("string references",
        QVariantList{QStringLiteral("ab"), QStringLiteral("ab"), QString(), QStringLiteral("cd"),
                     QStringLiteral("ab")},
        "09 0b 01 06 05 61 62 06 00 06 01 06 05 63 64 06 00");
    row("string list", QStringList{"x"}, "09 03 01 06 03 78");
    // 0b announces an inline object with an inline trait, open to dynamic members and with no
    // sealed ones; the 01 after it is the empty class name. The final 01 is an empty member name,
    // which ends the list.
    row("map", QVariantMap{{"a", 1}}, "0a 0b 01 03 61 04 01 01");
    row("empty map", QVariantMap{}, "0a 0b 01 01");
    row("hash", QVariantHash{{"a", 1}}, "0a 0b 01 03 61 04 01 01");
    row("json object", QJsonObject{{"a", 1}}, "0a 0b 01 03 61 04 01 01");
    // 0a 01 reuses trait 0 instead of repeating it. The value "a" becomes 06 00 because member
    // names and string values share one table.
    row("second object uses a trait reference and key references",
        QVariantList{QVariantMap{{"a", 1}}, QVariantMap{{"b", "a"}}},
        "09 05 01 0a 0b 01 03 61 04 01 01 0a 01 03 62 06 00 01");
    // An empty name marks the end of the members, so writing this key would cut the object off
    // before "a".
    row("empty key skipped", QVariantMap{{"", 1}, {"a", 2}}, "0a 0b 01 03 61 04 02 01");
    // The size is given explicitly because the literal starts with a zero byte.
    row("byte array", QByteArray("\x00\xff", 2), "0c 05 00 ff");
    row("date", QDateTime::fromMSecsSinceEpoch(0, Qt::UTC), "08 01 00 00 00 00 00 00 00 00");
    // The length byte counts UTF-8 bytes, so six ASCII letters and two Chinese characters both
    // have 0d, which is 6 shifted left plus 1.
    row("log-in command", QVariantList{1, "user01", "张三"},
        "09 07 01 04 01 06 0d 75 73 65 72 30 31 06 0d e5 bc a0 e4 b8 89");
}

void TestAmf3::encodeVectors() {
    QFETCH(QVariant, value);
    QFETCH(QByteArray, bytes);
    QCOMPARE(spacedHex(amf3::encode(value)), spacedHex(bytes));
}

void TestAmf3::decodeTypes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVariant>("expected");
    auto row = [](const char *name, const char *h, const QVariant &v) {
        QTest::newRow(name) << hex(h) << v;
    };
    row("undefined", "00", QVariant());
    row("null", "01", QVariant::fromValue(nullptr));
    row("false", "02", false);
    row("true", "03", true);
    row("int 128", "04 81 00", 128);
    row("int -1", "04 ff ff ff ff", -1);
    row("int min", "04 c0 80 80 00", -268435456);
    row("int max", "04 bf ff ff ff", 268435455);
    row("double", "05 3f f8 00 00 00 00 00 00", 1.5);
    row("string", "06 0b 68 65 6c 6c 6f", QStringLiteral("hello"));
    row("utf-8 string", "06 07 e6 b1 89", QStringLiteral("汉"));
    row("xml document", "07 09 3c 61 2f 3e", QStringLiteral("<a/>"));
    row("date", "08 01 42 78 cc 82 0d b2 e0 00",
        QDateTime::fromMSecsSinceEpoch(1704164645678, Qt::UTC));
    row("dense array", "09 05 01 04 01 06 03 78", QVariantList{1, "x"});
    // Named members come first and end at 01, then the counted items follow. Both go into one map,
    // where the single counted item gets its index "0" as key.
    row("associative array", "09 03 03 6b 06 03 76 01 04 05", QVariantMap{{"k", "v"}, {"0", 5}});
    // 23 hex has both inline bits set, the dynamic bit clear and a sealed count of 2 in the bits
    // above. The names are listed once in the trait and the values follow in the same order. The
    // class name P is dropped.
    row("sealed typed object", "0a 23 03 50 03 61 03 62 04 01 04 02",
        QVariantMap{{"a", 1}, {"b", 2}});
    // 1b hex is one sealed member plus the dynamic bit, so the sealed value is read first and then
    // name and value pairs up to the empty name.
    row("sealed and dynamic", "0a 1b 01 03 61 04 01 03 62 04 02 01",
        QVariantMap{{"a", 1}, {"b", 2}});
    row("dynamic object", "0a 0b 01 03 61 04 01 01", QVariantMap{{"a", 1}});
    row("xml", "0b 09 3c 61 2f 3e", QStringLiteral("<a/>"));
    row("byte array", "0c 07 00 ff 10", QByteArray("\x00\xff\x10", 3));
    row("empty byte array", "0c 01", QByteArray());
    // 05 is a count of 2 and the next byte is the vector's fixed flag. Items are plain four-byte
    // integers here, not the variable-length form.
    row("vector int", "0d 05 00 ff ff ff fe 00 00 00 07", QVariantList{-2, 7});
    // The same bits would be -1 in an int vector, so the unsigned type has to be kept.
    row("vector uint", "0e 03 01 ff ff ff ff", QVariantList{4294967295u});
    row("vector double", "0f 03 00 3f f8 00 00 00 00 00 00", QVariantList{1.5});
    // Between the flag and the items stands a type name, here "*", which is read and dropped.
    row("vector object", "10 05 00 03 2a 06 03 78 04 02", QVariantList{"x", 2});
    // A map has only string keys, so the integer key 1 turns into "1".
    row("dictionary", "11 05 00 06 03 6b 06 03 76 04 01 03", QVariantMap{{"k", "v"}, {"1", true}});
    // The list is object 0 and the map object 1, so 0a 02 repeats the map. Texts have their own
    // table with "a" as 0 and "x" as 1, so 06 02 is "x".
    row("object and string references", "09 07 01 0a 0b 01 03 61 06 03 78 01 0a 02 06 02",
        QVariantList{QVariantMap{{"a", "x"}}, QVariantMap{{"a", "x"}}, "x"});
    // The second object names trait 0 and then key text 0, so only its value is new.
    row("dynamic trait reference", "09 05 01 0a 0b 01 03 61 04 01 01 0a 01 00 04 02 01",
        QVariantList{QVariantMap{{"a", 1}}, QVariantMap{{"a", 2}}});
    // With a sealed trait no names follow at all: after 0a 01 comes the value alone.
    row("sealed trait reference", "09 05 01 0a 13 03 50 03 61 04 01 0a 01 04 02",
        QVariantList{QVariantMap{{"a", 1}}, QVariantMap{{"a", 2}}});
    row("byte array reference", "09 05 01 0c 03 41 0c 02",
        QVariantList{QByteArray("A"), QByteArray("A")});
    row("date reference", "09 05 01 08 01 00 00 00 00 00 00 00 00 08 02",
        QVariantList{QDateTime::fromMSecsSinceEpoch(0, Qt::UTC),
                     QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)});
    // No time matches NaN, so the result is a date variant that is invalid, rather than a null or
    // an error.
    row("NaN date is invalid", "08 01 7f f8 00 00 00 00 00 00", QDateTime());
}

void TestAmf3::decodeTypes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QVariant, expected);
    const auto decoded = amf3::decode(bytes);
    QVERIFY2(decoded.ok(), qPrintable(decoded.error()));
    // Compared separately, since an int and a double of the same value count as equal variants.
    QCOMPARE(decoded->typeId(), expected.typeId());
    QCOMPARE(*decoded, expected);
    // The flat form holds the same value.
    const auto doc = amf3::decodeDocument(bytes);
    QVERIFY2(doc.ok(), qPrintable(doc.error()));
    QCOMPARE(doc->toVariant(), expected);
    QCOMPARE(doc->consumed(), bytes.size());
}

void TestAmf3::decodeKeepsIntegerAndDoubleApart() {
    // Holds 5 once as an integer and once as the double 5.0. Only the type IDs tell them apart
    // after decoding.
    const auto decoded = amf3::decode(hex("09 05 01 04 05 05 40 14 00 00 00 00 00 00"));
    QVERIFY(decoded.ok());
    const QVariantList list = decoded->toList();
    QCOMPARE(list[0].typeId(), QMetaType::Int);
    QCOMPARE(list[1].typeId(), QMetaType::Double);
    QVERIFY(amf3::isUndefined(*amf3::decode(hex("00"))));
    QVERIFY(amf3::isNull(*amf3::decode(hex("01"))));
    QVERIFY(!amf3::isNull(*amf3::decode(hex("00"))));
}

void TestAmf3::badInput_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    auto row = [](const char *name, const char *h, const char *error) {
        QTest::newRow(name) << hex(h) << QString::fromLatin1(error);
    };
    row("nothing", "", "truncated");
    row("unknown marker", "12", "unknown marker 0x12");
    row("truncated integer", "04 ff", "truncated");
    row("truncated double", "05 00 00", "truncated");
    // 09 is length 4 with the inline bit, while a single byte follows.
    row("string longer than the bytes left", "06 09 61", "length 4 beyond the 1 bytes left");
    // A length of 134217727 has to be checked against the bytes left before memory is set aside
    // for it.
    row("huge string length", "06 bf ff ff ff", "beyond");
    row("string reference beyond the table", "06 02", "string reference 1 beyond a table of 0");
    row("object reference beyond the table", "0a 02", "reference 1 beyond a table of 0");
    // The array is entered as object 0 before its items are read, so the reference inside it
    // points at itself.
    row("array that refers to itself", "09 03 01 09 00", "reference 0 to a value that contains it");
    row("object that refers to itself", "0a 0b 01 03 61 0a 00 01", "contains it");
    // 05 has the inline object bit set and the inline trait bit clear; the bits above those two
    // give trait index 1.
    row("trait reference beyond the table", "0a 05", "trait reference 1 beyond a table of 0");
    // 81 01 is 129, a count of 64 plus the inline bit. An item needs at least one byte, so the
    // count can be refused before any list grows.
    row("array count beyond the bytes", "09 81 01 01", "array of 64 items with 0 bytes left");
    row("huge array count", "09 ff ff ff ff 01", "array of");
    row("vector count beyond the bytes", "0d 81 01 00", "vector of 64 items");
    // Nine bytes remain after the flag, enough for one double but not for the 16 bytes that two
    // need. The count is therefore weighed by item size, not simply against the bytes left.
    row("vector double count", "0f 05 00 00 00 00 00 00 00 00 00 00", "vector of 2 items");
    row("dictionary count beyond the bytes", "11 81 01 00", "dictionary of 64 items");
    // fd 03 is 16003. The low four bits hold the flags, and the rest, 16003 divided by 16, gives
    // 1000 sealed members.
    row("sealed member count beyond the bytes", "0a fd 03 01", "sealed member list of 1000");
    // The body of such an object has a layout known only to its class, so the decoder can't find
    // where it ends and has to refuse it.
    row("externalizable object", "0a 07 03 58", "externalizable object of class \"X\"");
    row("truncated object", "0a 0b 01 03 61", "truncated");
    row("unterminated dynamic members", "0a 0b 01 03 61 04 01", "truncated");
    row("trailing bytes", "01 01", "1 bytes after the value at offset 1");
    row("byte array beyond the bytes", "0c 0b 01 02", "length 5 beyond the 2 bytes left");
    row("truncated date", "08 01 00 00", "truncated");
}

void TestAmf3::badInput() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const auto decoded = amf3::decode(bytes);
    QVERIFY(!decoded.ok());
    QVERIFY2(decoded.error().contains(error), qPrintable(decoded.error()));
    QVERIFY(decoded.error().startsWith("amf3: "));
    // The flat decoder has to refuse the same input with the same words.
    QCOMPARE(amf3::decodeDocument(bytes).error(), decoded.error());
}

void TestAmf3::nestingLimit() {
    // Arrays, objects and a mix: 64 levels decode, 65 do not.
    const QByteArray array = hex("09 03 01");
    const QByteArray object = hex("0a 0b 01 03 61"); // {a: ...}, later levels reuse the trait
    for (int levels : {64, 65}) {
        QByteArray arrays = array.repeated(levels) + hex("01");
        QByteArray objects = object;
        // The first object brought trait 0 and key text 0, so each further level needs just three
        // bytes: the marker and those two references.
        for (int i = 1; i < levels; ++i)
            objects += hex("0a 01 00");
        // The innermost value is null, then each open object needs its own empty name to end its
        // members.
        objects += hex("01") + hex("01").repeated(levels);
        for (const QByteArray &bytes : {arrays, objects}) {
            const auto decoded = amf3::decode(bytes);
            // 64 passes and 65 fails for both shapes, so arrays and objects count towards the same
            // limit.
            QCOMPARE(decoded.ok(), levels <= kMaxDepth);
            if (!decoded.ok())
                QVERIFY2(decoded.error().contains("nesting deeper than 64"),
                         qPrintable(decoded.error()));
        }
    }
}

void TestAmf3::referenceBombIsRefused() {
    // A_n = [A_(n-1), ref A_(n-1)]: n levels of a few bytes stand for 2^n arrays.
    auto bomb = [](int levels) {
        // A_0 is an array holding the integer 1; each round wraps it in a list of two.
        QByteArray inner = hex("09 03 01 04 01");
        for (int n = 1; n <= levels; ++n) {
            // Indices count from the outermost array, which is entered first.
            const int refIndex = levels - n + 1;
            QByteArray ref;
            ref.append(char(0x09));
            // The low bit stays clear to mark a reference. The largest index is 40, which becomes
            // 80 and still fits one byte of the variable-length form.
            ref.append(char(refIndex << 1));
            inner = hex("09 05 01") + inner + ref;
        }
        return inner;
    };
    // Eight levels stand for 256 copies of A_0 and are accepted, so references as such are not
    // refused, only what they expand to.
    const auto small = amf3::decode(bomb(8));
    QVERIFY2(small.ok(), qPrintable(small.error()));
    QCOMPARE(small->toList().size(), 2);
    // 205 bytes in total, standing for 2^40 copies of A_0. A check on input size or on nesting
    // would let this through; only a count of the expanded values stops it.
    const QByteArray big = bomb(40);
    QVERIFY(big.size() < 300);
    const auto decoded = amf3::decode(big);
    QVERIFY(!decoded.ok());
    QVERIFY2(decoded.error().contains("expands beyond"), qPrintable(decoded.error()));
}

void TestAmf3::referenceCannotNestDeeper() {
    // [A, B]: A is 60 nested arrays, B holds a reference to A k levels down. The reference puts
    // A's 60 levels below depth k + 2.
    auto bytes = [](int k) {
        return hex("09 05 01") + hex("09 03 01").repeated(60) + hex("01") +
               hex("09 03 01").repeated(k) + hex("09 02");
    };
    QVERIFY(amf3::decode(bytes(3)).ok()); // deepest level 2 + 3 + 60 - 1 = 64
    // One level further makes 2 + 4 + 60 - 1 = 65. The bytes themselves nest far less deeply, so
    // the depth of the value referred to has to be added when the reference is met.
    const auto decoded = amf3::decode(bytes(4));
    QVERIFY(!decoded.ok());
    QVERIFY2(decoded.error().contains("reference 1 nests deeper than 64"),
             qPrintable(decoded.error()));
}

void TestAmf3::dictionaryKeysCannotDoubleEachLevel() {
    // D0 = {"\"\\": null}; D(n) = {D(n-1): null}. Each key is the JSON text of the last, so
    // the escaping doubles the text at every level.
    auto nested = [](int levels) {
        // A dictionary of one entry, whose key is the two characters quote and backslash and whose
        // value is null.
        QByteArray bytes = hex("11 03 00 06 05 22 5c 01");
        for (int n = 1; n < levels; ++n)
            bytes = hex("11 03 00") + bytes + hex("01");
        return bytes;
    };
    const auto two = amf3::decode(nested(2));
    QVERIFY2(two.ok(), qPrintable(two.error()));
    // The inner dictionary has become the key as JSON text. Its two-character key takes four
    // characters there, since both need a backslash.
    QCOMPARE(two->toMap().firstKey(), QStringLiteral("{\"\\\"\\\\\":null}"));
    QVERIFY(amf3::decode(nested(6)).ok());
    const auto decoded = amf3::decode(nested(40));
    QVERIFY(!decoded.ok());
    // 40 levels are within the depth limit and take few bytes, so it has to be the size of the key
    // text that stops them.
    QVERIFY2(decoded.error().contains("dictionary key of"), qPrintable(decoded.error()));
    // One big key: a Vector.<int> of 5,000 items.
    const QByteArray bigKey = hex("11 03 00 0d ce 11 00") + QByteArray(20000, '\0') + hex("01");
    QVERIFY(amf3::decode(bigKey).error().contains("dictionary key of"));
}

void TestAmf3::keyTextSizesOfSharedAndNestedKeys() {
    // Sizes worked out once and kept (keys, shared nodes) must be the ones of their node: over
    // integers, booleans and ASCII texts they are exact.
    // {{["x\"", 5]: true}: 1, [ref ["x\"", 5], ref {...}]: 2}
    const QByteArray shared = hex("11 05 00 11 03 00 09 05 01 06 05 78 22 04 05 03 04 01"
                                  "09 05 01 09 04 11 02 04 02");
    // 20 keys [i] and [ref [i], ref [i]] after them: more kept than the inline room.
    QByteArray many = hex("11 51 00");
    for (int i = 0; i < 20; ++i)
        many += hex("09 03 01 04") + QByteArray(1, char(i)) + hex("01");
    for (int i = 0; i < 20; ++i) {
        // The dictionary itself is object 0, so list i is object i + 1, and the shift leaves the
        // reference bit clear.
        const QByteArray ref = hex("09") + QByteArray(1, char(2 * (i + 1)));
        many += hex("09 05 01") + ref + ref + hex("01");
    }
    for (const QByteArray &bytes : {shared, many}) {
        const auto doc = amf3::decodeDocument(bytes);
        QVERIFY2(doc.ok(), qPrintable(doc.error()));
        // One instance serves the whole document, so later keys are answered from sizes kept for
        // earlier ones. A size kept under the wrong node would show up as a mismatch below.
        Amf3KeyTextSize sizes(*doc);
        Amf3VariantBuilder texts(*doc);
        int keys = 0;
        for (quint32 i = 0; i < quint32(doc->nodeCount()); ++i) {
            const Amf3Document::Node &n = doc->node(i);
            // Walks all nodes instead of starting from the root, so dictionaries that are
            // themselves keys are checked too.
            if (n.kind != amf3::Dictionary)
                continue;
            for (quint32 m = 0; m < n.count; ++m, ++keys) {
                const quint32 key = doc->member(n.first + m).key;
                QCOMPARE(sizes.of(key), texts.keyTextOf(key).size());
            }
        }
        // Guards against a loop that compares nothing: two outer keys and one inner key in the
        // first document, 40 in the second.
        QCOMPARE(keys, bytes == shared ? 3 : 40);
    }
}

void TestAmf3::containerKeysAreQtsCompactJson_data() {
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QString>("text");
    const QVariant undefined;
    const QVariant null = QVariant::fromValue(nullptr);
    auto row = [](const char *name, const QVariant &key, const QString &text) {
        QTest::newRow(name) << key << text;
    };
    row("empty map", QVariantMap{}, "{}");
    row("empty list", QVariantList{}, "[]");
    // Undefined has no JSON form and is written as null, a null QString as an empty text, and the
    // unsigned number must not turn negative.
    row("scalars", QVariantList{1, -7, 4294967295u, true, false, null, undefined, QString()},
        R"([1,-7,4294967295,true,false,null,null,""])");
    // QVariantMap sorts its keys, so the order of insertion doesn't matter and the empty key comes
    // first.
    row("members in key order", QVariantMap{{"b", 2}, {"a", QVariantList{}}, {"", 0}},
        R"({"":0,"a":[],"b":2})");
    // Control characters without a short escape use four lower-case hex digits, while the slash
    // and 7f stay as they are.
    row("escapes", QVariantList{QStringLiteral("q\"b\\s/\b\f\n\r\t\x01\x1f\x7f")},
        QStringLiteral("[\"q\\\"b\\\\s/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f\"]"));
    row("escaped names", QVariantMap{{"\"\n", 1}}, R"({"\"\n":1})");
    // Characters beyond ASCII are not turned into escapes, including one that needs a surrogate
    // pair in a QString.
    row("non-ASCII as it is",
        QVariantMap{{QString::fromUtf8("\u00e9\u4e2d"), QString::fromUtf8("\U0001F600")}},
        QString::fromUtf8("{\"\u00e9\u4e2d\":\"\U0001F600\"}"));
    row("nested", QVariantMap{{"m", QVariantMap{{"l", QVariantList{QVariantMap{}, 3}}}}},
        R"({"m":{"l":[{},3]}})");
}

void TestAmf3::containerKeysAreQtsCompactJson() {
    // Containers are written without Qt's JSON classes; the text must be theirs byte for byte.
    QFETCH(QVariant, key);
    QFETCH(QString, text);
    // The Qt-based text is compared first. This confirms the row's expected text against Qt itself
    // before the hand-written form is held to it.
    QCOMPARE(Amf3VariantBuilder::qtKeyText(key), text);
    QCOMPARE(Amf3VariantBuilder::keyText(key), text);
}

void TestAmf3::prefixIgnoresTrailingBytes() {
    // 04 05 is the integer 5. The consumed count of 2 tells a caller where the unread bytes start,
    // while decode refuses the same input because of them.
    const auto prefix = amf3::decodePrefix(hex("04 05 ff ff"));
    QVERIFY(prefix.ok());
    QCOMPARE(prefix->value, QVariant(5));
    QCOMPARE(prefix->consumed, 2);
    QVERIFY(!amf3::decode(hex("04 05 ff ff")).ok());
}

void TestAmf3::chatRecordRoundTripAndJson() {
    const QVariantMap record{{"Type", 3},
                             {"Content", "http://example.invalid/p/1.jpg"},
                             {"SenderCode", "t01"},
                             {"SenderName", "王老师"},
                             {"SendTime", 1700000000},
                             {"Group", 7},
                             {"GroupName", "小一班"},
                             {"GroupType", "class"},
                             {"Extra", QVariantMap{{"unknown", QVariantList{1.25, true}}}},
                             {"Nothing", QVariant::fromValue(nullptr)}};
    const QVariantMap frame{{"CommandName", "COMMAND_MESSAGE"}, {"Body", record}};
    const auto decoded = amf3::decode(amf3::encode(frame));
    QVERIFY(decoded.ok());
    // SendTime is above 268435455, so it travels as a double and returns as one; the comparison
    // still holds because variants compare numbers by value.
    QCOMPARE(*decoded, QVariant(frame));
    // Stored as JSON with every field the server sent, fields it does not know included.
    const QJsonObject json = QJsonObject::fromVariantMap(decoded->toMap());
    const QJsonObject body = json["Body"].toObject();
    QCOMPARE(body.size(), record.size());
    // Read as an integer to show that the detour through a double lost no digits.
    QCOMPARE(body["SendTime"].toInteger(), 1700000000);
    QCOMPARE(body["SenderName"].toString(), QStringLiteral("王老师"));
    QCOMPARE(body["Extra"].toObject()["unknown"].toArray()[0].toDouble(), 1.25);
    QVERIFY(body["Nothing"].isNull());
}

void TestAmf3::tablesCarryAcrossValues() {
    Amf3Encoder encoder;
    encoder.write(QStringLiteral("same"));
    encoder.write(QStringLiteral("same"));
    // 09 is length 4 with the inline bit. The second write is only the reference 06 00, since the
    // encoder keeps its text table from one write to the next.
    QCOMPARE(spacedHex(encoder.bytes()), spacedHex(hex("06 09 73 61 6d 65 06 00")));
    // Both values have to be read by this one decoder in order. A new decoder started at the
    // second value would have an empty table and nowhere to look up reference 0.
    Amf3Decoder decoder(encoder.bytes());
    QCOMPARE(*decoder.read(), QVariant("same"));
    QCOMPARE(*decoder.read(), QVariant("same"));
    QVERIFY(decoder.atEnd());
}

void TestAmf3::documentReadsInPlace() {
    const QVariantMap record{{"Type", 1},
                             {"Content", QStringLiteral("放学了")},
                             {"SenderCode", "t01"},
                             {"SendTime", 1.5},
                             {"Body", QVariantList{QStringLiteral("t01"), true}}};
    QByteArray bytes =
        amf3::encode(QVariantMap{{"CommandName", "COMMAND_MESSAGE"}, {"Body", record}});
    const auto doc = amf3::decodeDocument(bytes);
    bytes.fill('\0'); // the document keeps its own bytes: detached from the caller's
    QVERIFY(doc.ok());
    const Amf3Value root = doc->root();
    QVERIFY(root.isMap());
    QCOMPARE(root.memberCount(), 2);
    QCOMPARE(root["CommandName"].toString(), QStringLiteral("COMMAND_MESSAGE"));
    const Amf3Value body = root["Body"];
    QCOMPARE(body["Content"].toString(), QStringLiteral("放学了"));
    QCOMPARE(body["Type"].toInt(), 1);
    QCOMPARE(body["SendTime"].toDouble(), 1.5);
    // The fraction is cut off on the way to int, giving 1.
    QCOMPARE(body["SendTime"].toInt(), 1);
    QCOMPARE(body.value("Body").size(), 2);
    QVERIFY(body.value("Body").at(1).toBool());
    // The second "t01" is a reference: the same bytes, not a copy.
    QCOMPARE(body.value("Body").at(0).utf8().data(), body["SenderCode"].utf8().data());
    // A part of the document can be turned into a variant on its own, with the reference inside it
    // resolved.
    QCOMPARE(body.toVariant(), QVariant(record));
    // Absent members and other types give empty answers.
    QVERIFY(!body["Missing"].isValid());
    QVERIFY(body["Missing"].toString().isNull());
    // A text asked for a number gives 0, and asked for a list size gives 0, so reading the wrong
    // type needs no check beforehand.
    QCOMPARE(body["Content"].toInt(), 0);
    QCOMPARE(body["Content"].size(), 0);
    // The list has two items, so index 2 is just past the end and gives an invalid value instead
    // of reading beyond it.
    QVERIFY(!body.value("Body").at(2).isValid());
    QVERIFY(body.keyAt(99).isNull());
}

void TestAmf3::byteOrderMarkIsAText() {
    // A text of only U+FEFF is not empty on the wire: it enters the reference table and does
    // not end a member list, although Qt drops a leading byte order mark from the QString.
    const auto list = amf3::decode(hex("09 05 01 06 07 ef bb bf 06 00"));
    // Reference 0 in the second item resolves only if the three-byte text was entered in the
    // table.
    QVERIFY2(list.ok(), qPrintable(list.error()));
    QCOMPARE(list->toList().size(), 2);
    const auto object = amf3::decode(hex("0a 0b 01 07 ef bb bf 04 01 03 61 04 02 01"));
    QVERIFY2(object.ok(), qPrintable(object.error()));
    // The first name has three bytes on the wire, so reading goes on to "a" and stops at the real
    // end marker 01. Encoding this map again would lose the first member, because the encoder
    // skips empty keys.
    QCOMPARE(object->toMap(), (QVariantMap{{"", 1}, {"a", 2}}));
}

QTEST_GUILESS_MAIN(TestAmf3)
#include "tst_amf3.moc"
