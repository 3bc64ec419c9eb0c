/*
 * Writes values through ApiJsonWriter into a byte array and compares the bytes with the compact
 * form QJsonDocument gives for the same data, or with a literal for nested structures. The array
 * is read as soon as the outermost end call returns, with no separate flush. Single values are
 * wrapped in an array, since a QJsonDocument holds an array or an object at the top. Qt is thus
 * the reference for escapes, numbers and nulls, and a change in the writer's choice of form fails
 * even when the JSON means the same.
 */
#include "server/ApiJsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Answers written straight as UTF-8 JSON: what they read back as, through QJsonDocument.
class tst_ApiJsonWriter : public QObject {
    Q_OBJECT

private slots:
    void textsReadBackAsThemselves_data();
    void textsReadBackAsThemselves();
    void valuesReadBackAsQJsonValueMakesThem_data();
    void valuesReadBackAsQJsonValueMakesThem();
    void nestingAndCommas();
};

void tst_ApiJsonWriter::textsReadBackAsThemselves_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString("");
    QTest::newRow("plain") << QString("card 0801001");
    QTest::newRow("quotes and backslashes") << QString(R"(a "b" \c\\ \")");
    QTest::newRow("named escapes") << QString("\b\f\n\r\t");
    // U+0000 to U+001F and DEL, 33 characters. JSON requires escapes for the first 32 but not for
    // DEL. Appending QChars keeps the NUL inside the string, where a C literal would end at it.
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c)
        controls.append(QChar(c));
    controls.append(QChar(0x7f));
    QTest::newRow("every control character and DEL") << controls;
    QTest::newRow("slash and non-ASCII") << QStringLiteral("a/b é ß 张子涵 ﾟ\u2028\u2029\ufeff");
    // QString holds each of these as a surrogate pair, which has to leave as one four-byte
    // sequence and not as two of three bytes.
    QTest::newRow("outside the BMP") << QString::fromUcs4(U"😀 𠀀 \U0010FFFF");
    // In UTF-8, U+007F is the last character of one byte, U+0080 and U+07FF bound the two-byte
    // form, and U+0800 and U+FFFF the three-byte form.
    QTest::newRow("at the ends of the 2- and 3-byte forms")
        << QStringLiteral("\u007f\u0080\u07ff\u0800\uffff");
}

void tst_ApiJsonWriter::textsReadBackAsThemselves() {
    QFETCH(QString, text);
    QByteArray out;
    ApiJsonWriter w(out);
    w.beginArray();
    w.value(QStringView(text));
    w.endArray();
    QJsonParseError error;
    const QJsonDocument read = QJsonDocument::fromJson(out, &error);
    // Checked before the content, because a document that failed to parse would read back as an
    // empty text and pass the "empty" row.
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(read.array().at(0).toString(), text);
    // Byte for byte what the answers were before they were written directly.
    QCOMPARE(out, QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
}

void tst_ApiJsonWriter::valuesReadBackAsQJsonValueMakesThem_data() {
    QTest::addColumn<QVariant>("value");
    // What the SQL drivers hand out: NULL in a typed column, integers, texts, reals.
    QTest::newRow("NULL text") << QVariant(QMetaType::fromType<QString>());
    QTest::newRow("NULL integer") << QVariant(QMetaType::fromType<qlonglong>());
    QTest::newRow("invalid") << QVariant();
    QTest::newRow("integer") << QVariant(qlonglong(42));
    // A double cannot hold 9223372036854775807 and would turn it into 9223372036854775808, so this
    // row shows whether integers stay integers.
    QTest::newRow("largest integer") << QVariant(std::numeric_limits<qlonglong>::max());
    QTest::newRow("smallest integer") << QVariant(std::numeric_limits<qlonglong>::min());
    QTest::newRow("int") << QVariant(-7);
    QTest::newRow("real") << QVariant(1.25);
    QTest::newRow("bool") << QVariant(true);
    QTest::newRow("text") << QVariant(QStringLiteral("2019-03-12"));
    // None of the three has its partner: the first is followed by x, the low one comes before a
    // high one, and the last ends the text.
    QTest::newRow("lone surrogates")
        << QVariant(QString(QChar(0xd800)) + QLatin1Char('x') + QChar(0xdc00) + QChar(0xd83d));
    QTest::newRow("bytes") << QVariant(QByteArray("ab\"c"));
}

void tst_ApiJsonWriter::valuesReadBackAsQJsonValueMakesThem() {
    QFETCH(QVariant, value);
    QByteArray out;
    ApiJsonWriter w(out);
    w.beginArray();
    w.value(value);
    w.endArray();
    QCOMPARE(
        out,
        QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact));
}

void tst_ApiJsonWriter::nestingAndCommas() {
    QByteArray out;
    ApiJsonWriter w(out);
    w.beginObject();
    w.key(QLatin1StringView("a"));
    w.beginArray();
    // An array closed while empty still counts as a member's value, so the next key needs a comma
    // before it.
    w.endArray();
    w.key(QLatin1StringView("b"));
    w.beginArray();
    for (qint64 i = 0; i < 3; ++i) {
        w.beginObject();
        w.key(QLatin1StringView("n"));
        w.value(i);
        w.endObject();
    }
    w.endArray();
    // Members written apart and joined later, as a pupil's after its cards.
    QByteArray rest;
    ApiJsonWriter later(rest);
    // The fragment has no braces of its own. It goes in while w's object is still open, and just
    // one comma may come out between the b array and "c".
    later.continueObject();
    later.key(QLatin1StringView("c"));
    later.value(QStringView(u"x"));
    w.raw(rest);
    w.endObject();
    QCOMPARE(out, QByteArray(R"({"a":[],"b":[{"n":0},{"n":1},{"n":2}],"c":"x"})"));
}

QTEST_GUILESS_MAIN(tst_ApiJsonWriter)
#include "tst_apijsonwriter.moc"
