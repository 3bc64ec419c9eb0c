// The key order of JSON objects as the text lists them, which QJsonObject loses.
#include "protocol/JsonKeyOrder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace protocol;

using Orders = QHash<QString, QStringList>;
// The alias is needed here: the comma inside QHash<QString, QStringList> would split the macro's
// argument in two.
Q_DECLARE_METATYPE(Orders)

class TestJsonKeyOrder : public QObject {
    Q_OBJECT

private slots:
    void orders_data();
    void orders();
    void hostileText_data();
    void hostileText();
    void nestingUpToTheLimitIsRead();
    // Whatever Qt's reader takes, the scanner takes too, with the same keys.
    void agreesWithQt();
};

// A pattern is a JSON pointer in which * stands for any list index, and "" is the top value. The
// expected hash maps the concrete pointer of each object found to its keys in text order.
void TestJsonKeyOrder::orders_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<Orders>("expected");

    QTest::newRow("top object") << QByteArray(R"({"b":1,"a":2,"10":3,"9":4})") << ""
                                << Orders{{"", {"b", "a", "10", "9"}}};
    // Row 1 has a list as its info and gets no entry, while the empty object of row 2 gets an
    // entry with no keys. The inner key c of row 3 is not listed, as it lies below the pattern.
    QTest::newRow("every row's info")
        << QByteArray(R"({"status":1,"data":[{"key":"k","info":{"z":"1","y":"2"}},)"
                      R"({"info":["list"]},{"info":{}},{"info":{"b":{"c":1},"a":[]}}]})")
        << "/data/*/info"
        << Orders{{"/data/0/info", {"z", "y"}}, {"/data/2/info", {}}, {"/data/3/info", {"b", "a"}}};
    QTest::newRow("names as Qt reads them")
        << QByteArray(R"({"x":{"\u5f20\u4e09":1,"\"q\\/":2,"\ud800":3,"李四":4,"a\/b":5}})") << "/x"
        << Orders{{"/x",
                   {QString::fromUtf8("张三"), "\"q\\/", QString(QChar(0xD800)),
                    QString::fromUtf8("李四"), "a/b"}}};
    QTest::newRow("repeated key at its first place")
        << QByteArray(R"({"a":1,"b":2,"a":3})") << "" << Orders{{"", {"a", "b"}}};
    // 14 members with 10 different names: k1 and k0 come again after k7, and both keep their early
    // places.
    QTest::newRow("repeated keys in a large object")
        << QByteArray(R"({"k0":0,"k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,"k7":7,"k1":1,)"
                      R"("k8":8,"k0":0,"k9":9,"k8":8,"k9":9})")
        << "" << Orders{{"", {"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9"}}};
    // In a pointer ~1 stands for / and ~0 for ~. The pointers in the result are escaped the same
    // way.
    QTest::newRow("pointer escaping")
        << QByteArray(R"({"a/b":{"~":{"k":1}}})") << "/a~1b/~0" << Orders{{"/a~1b/~0", {"k"}}};
    // The list holds no object, which is an empty result and not an error.
    QTest::newRow("nothing at the place")
        << QByteArray(R"({"data":[1,"two",null]})") << "/data/*" << Orders{};
    // An ordinary literal, so \r, \n and \x01 reach the scanner as real bytes. The unknown escape
    // \q reads as q.
    QTest::newRow("lenient where Qt is")
        << QByteArray(" \r\n{\"a\":.5,\"b\":1.,\"c\":true,\"d\":\"\x01\",\"\\q\":0} ") << ""
        << Orders{{"", {"a", "b", "c", "d", "q"}}};
}

void TestJsonKeyOrder::orders() {
    QFETCH(QByteArray, text);
    QFETCH(QString, pattern);
    QFETCH(Orders, expected);
    const auto result = jsonKeyOrder(text, pattern);
    // Checked first, because a failed result has no value to dereference below.
    QVERIFY2(result.ok(), qPrintable(result.error()));
    QCOMPARE(*result, expected);
}

void TestJsonKeyOrder::hostileText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut in a string") << QByteArray(R"({"a":"bc)");
    QTest::newRow("cut after a name") << QByteArray(R"({"a")");
    QTest::newRow("cut in an escape") << QByteArray(R"({"a\u12)");
    QTest::newRow("bad hex") << QByteArray(R"({"\u12G4":1})");
    QTest::newRow("missing comma") << QByteArray(R"({"a":1 "b":2})");
    QTest::newRow("name not a string") << QByteArray(R"({a:1})");
    QTest::newRow("trailing text") << QByteArray(R"({"a":1} x)");
    QTest::newRow("stray character") << QByteArray(R"([1,#])");
    // 65 levels are one too many: the nesting test below has 63 lists and an object, 64 levels,
    // and passes.
    QTest::newRow("too deep") << QByteArray(65, '[') + QByteArray(65, ']');
    QTest::newRow("unclosed list") << QByteArray("[[[");
}

void TestJsonKeyOrder::hostileText() {
    QFETCH(QByteArray, text);
    // The pattern asks for the top value only, yet faults anywhere in the text must be reported,
    // also after the top object has closed.
    const auto result = jsonKeyOrder(text, QString());
    QVERIFY(!result.ok());
    QVERIFY(result.error().startsWith("json: "));
}

void TestJsonKeyOrder::nestingUpToTheLimitIsRead() {
    const QByteArray text = QByteArray(63, '[') + "{\"k\":1}" + QByteArray(63, ']');
    // The pattern ends two lists down, but the scanner still has to read all 64 levels to know the
    // text is sound.
    const auto result = jsonKeyOrder(text, "/0/0");
    QVERIFY2(result.ok(), qPrintable(result.error()));
    QVERIFY(result->isEmpty()); // the object is deeper than the pattern
}

void TestJsonKeyOrder::agreesWithQt() {
    const QByteArray text =
        R"({"data":[{"key":"2015-09-03","rows":2,"info":{"7":{"id":7,"realname":"乙"},)"
        R"("12":{"id":12,"realname":"甲"}}}]})";
    const QJsonObject info = QJsonDocument::fromJson(text)
                                 .object()["data"]
                                 .toArray()
                                 .at(0)
                                 .toObject()["info"]
                                 .toObject();
    // As text "12" sorts before "7", so the order of the document is already gone here.
    QCOMPARE(info.keys(), QStringList({"12", "7"})); // sorted, not as sent
    const auto result = jsonKeyOrder(text, "/data/*/info");
    QVERIFY(result.ok());
    QCOMPARE(result->value("/data/0/info"), QStringList({"7", "12"}));
}

// The scanner and QJsonDocument need no application object, so none is created.
QTEST_APPLESS_MAIN(TestJsonKeyOrder)
#include "tst_jsonkeyorder.moc"
