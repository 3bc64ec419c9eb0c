// Cross-check against independent AMF implementations from npm (amf3-ts, amf0-ts), run by
// node: values encoded here decode there to the same data, and values encoded there decode
// here to the same data.
#include "ProtocolTestHelpers.h"

#include "protocol/Amf0.h"
#include "protocol/Amf3.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace protocol;
using protocoltest::canonical;
using protocoltest::canonicalText;

namespace {

// The index changes only the text, the sender and the time. SenderCode repeats every three
// records, so record(1) and record(4) both hold "parent1". SendTime lies above 268435455, the
// largest AMF3 integer, so in AMF3 it has to travel as a double.
QVariantMap record(int i) {
    return {{"Type", 1},
            {"Content", QStringLiteral("今天的午餐是饺子 %1").arg(i)},
            {"SenderCode", QStringLiteral("parent%1").arg(i % 3)},
            {"SenderName", QStringLiteral("家长")},
            {"SendTime", 1700000000 + i},
            {"Group", 7},
            {"GroupName", QStringLiteral("小一班")},
            {"GroupType", QStringLiteral("class")},
            {"IsMy", false}};
}

// Values this library encodes for the other side to decode.
QList<std::pair<QString, QVariant>> amf3Samples() {
    // Five records with the same keys and many equal texts, which AMF3 can replace by references
    // to earlier strings. A decoder that numbers its string table differently would go wrong here.
    QVariantList offline;
    for (int i = 0; i < 5; ++i)
        offline << record(i);
    // The integers sit on both sides of each length step of AMF3's variable-length form: 127 takes
    // one byte, 128 two, 16384 three and 2097152 four. 268435456 and -268435457 are one past the
    // signed 29-bit range and need a double.
    return {
        {"integer edges", QVariantList{0, 127, 128, 16383, 16384, 2097151, 2097152, 268435455, -1,
                                       -268435456, 268435456, -268435457, qint64(1) << 40}},
        {"doubles", QVariantList{1.5, -0.25, 1e300, 3.0}},
        {"texts with references",
         QVariantList{"a", "a", "", "汉字 ✓", "汉字 ✓", QString(300, 'z'), QString(300, 'z')}},
        {"scalars", QVariantList{true, false, QVariant::fromValue(nullptr)}},
        {"chat message",
         QVariantMap{{"ActionCode", 0}, {"CommandName", "COMMAND_MESSAGE"}, {"Body", record(1)}}},
        {"offline list", QVariantMap{{"ActionCode", 1}, {"Body", offline}}},
        {"nested objects",
         QVariantMap{
             {"a", QVariantMap{{"b", QVariantMap{{"c", QVariantList{1, QVariantMap{}}}}}}}}},
        // No empty byte array: amf3-ts then reads all bytes that follow (tst_amf3 covers it).
        {"byte arrays",
         QVariantList{QByteArray("\x00\x01\x7f\x80\xff", 5), 1, QByteArray(1000, '\xfe')}},
        {"date", QDateTime::fromMSecsSinceEpoch(1704164645678, Qt::UTC)},
        {"empty list", QVariantList{}},
        {"command", QVariantList{2, 1, "你好", "p01,p02", 7, "小一班", "class"}},
    };
}

// The 70000-character text is longer than the 65535 bytes that AMF0's 16-bit string length can
// state, so it needs the long string type. The other samples stay within the short forms.
QList<std::pair<QString, QVariant>> amf0Samples() {
    return {
        {"number", 42.5},
        {"string", QStringLiteral("汉字")},
        {"long string", QString(70000, 'y')},
        {"object", QVariantMap{{"id", 3},
                               {"name", "n"},
                               {"flag", true},
                               {"nothing", QVariant::fromValue(nullptr)},
                               {"inner", QVariantMap{{"x", -1.5}}}}},
        {"date", QDateTime::fromMSecsSinceEpoch(1686009600000, Qt::UTC)},
    };
}

} // namespace

// Qt Test calls initTestCase first, and a skip there skips bothDirections too, so runNode can
// count on both paths being set.
class TestAmfCrossCheck : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void bothDirections();

private:
    QString m_node;
    QString m_modules;
    QJsonObject m_answer;
    QJsonObject runNode(const QJsonObject &request);
};

void TestAmfCrossCheck::initTestCase() {
    m_node = QStandardPaths::findExecutable("node");
    if (m_node.isEmpty())
        m_node = QStandardPaths::findExecutable("nodejs");
    if (m_node.isEmpty())
        QSKIP("node is not installed: the AMF cross-check needs Node.js");
    // The directory macro is a string literal, joined to the rest of the path at compile time.
    m_modules = QStringLiteral(KIDLARK_BINARY_DIR "/npm/node_modules");
    if (!QDir(m_modules + "/amf3-ts").exists() || !QDir(m_modules + "/amf0-ts").exists())
        QSKIP(qPrintable("amf3-ts and amf0-ts are missing from " + m_modules +
                         " (run: cd " KIDLARK_BINARY_DIR "/npm && npm install amf3-ts amf0-ts)"));
}

// One exchange for each call: the request goes in as JSON on standard input and the answer is read
// as JSON from standard output. A failed start, or output that is not a JSON object, gives an
// empty object, which the caller notices by its missing key.
QJsonObject TestAmfCrossCheck::runNode(const QJsonObject &request) {
    QProcess node;
    node.start(m_node, {QStringLiteral(KIDLARK_SOURCE_DIR "/tests/unit/protocol/amf_crosscheck.js"),
                        m_modules});
    if (!node.waitForStarted(30000))
        return {};
    node.write(QJsonDocument(request).toJson(QJsonDocument::Compact));
    // Gives the script the end of its input; without it, a read up to the end would wait for more.
    node.closeWriteChannel();
    node.waitForFinished(60000);
    const QByteArray err = node.readAllStandardError();
    // Output on standard error is shown as a warning and does not fail the test by itself.
    if (!err.isEmpty())
        qWarning("node: %s", err.constData());
    return QJsonDocument::fromJson(node.readAllStandardOutput()).object();
}

void TestAmfCrossCheck::bothDirections() {
    QJsonArray decode;
    // Keyed by codec and name together, because both sample lists have an entry called "date" and
    // one would overwrite the other.
    QHash<QString, QByteArray> expected;
    for (const auto &[name, value] : amf3Samples()) {
        // JSON has no type for raw bytes, so the encoded value travels as hex text.
        decode.append(QJsonObject{{"name", "amf3 " + name},
                                  {"codec", "amf3"},
                                  {"hex", QString::fromLatin1(amf3::encode(value).toHex())}});
        expected.insert("amf3 " + name, canonicalText(canonical(value)));
    }
    for (const auto &[name, value] : amf0Samples()) {
        decode.append(QJsonObject{{"name", "amf0 " + name},
                                  {"codec", "amf0"},
                                  {"hex", QString::fromLatin1(amf0::encode(value).toHex())}});
        expected.insert("amf0 " + name, canonicalText(canonical(value)));
    }
    // A single run of node serves both directions: "decoded" answers this request, "encoded" holds
    // the values made over there.
    const QJsonObject answer = runNode(QJsonObject{{"decode", decode}});
    QVERIFY2(answer.contains("decoded"), "the cross-check script gave no answer");

    // Here -> there.
    const QJsonArray decoded = answer["decoded"].toArray();
    // The loop below checks only what came back, so a dropped sample would pass unseen without
    // this comparison.
    QCOMPARE(decoded.size(), decode.size());
    for (const QJsonValue &v : decoded) {
        const QJsonObject o = v.toObject();
        const QString name = o["name"].toString();
        QVERIFY2(!o.contains("error"), qPrintable(name + ": " + o["error"].toString()));
        // Both sides are brought to canonical text first, so the comparison is between data and
        // not between bytes or Qt types.
        QCOMPARE(canonicalText(o["json"]), expected.value(name));
    }

    // There -> here.
    const QJsonArray encoded = answer["encoded"].toArray();
    // A lower bound, so that an empty or much shortened list cannot pass by leaving the loop
    // nothing to check.
    QVERIFY(encoded.size() >= 20);
    for (const QJsonValue &v : encoded) {
        const QJsonObject o = v.toObject();
        const QString name = o["codec"].toString() + " " + o["name"].toString();
        QVERIFY2(!o.contains("error"), qPrintable(name + ": " + o["error"].toString()));
        const QByteArray bytes = QByteArray::fromHex(o["hex"].toString().toLatin1());
        // Any codec name other than "amf0" is decoded as AMF3.
        const auto value = o["codec"] == "amf0" ? amf0::decode(bytes) : amf3::decode(bytes);
        QVERIFY2(value.ok(), qPrintable(name + ": " + value.error()));
        // Compared by hand so that the failure message can carry both texts in full, one below the
        // other.
        if (canonicalText(canonical(*value)) != canonicalText(o["json"]))
            QFAIL(qPrintable(name + ": here " + canonicalText(canonical(*value)) + "\nthere " +
                             canonicalText(o["json"])));
    }
}

QTEST_GUILESS_MAIN(TestAmfCrossCheck)
#include "tst_amf_crosscheck.moc"
