// Frame reader: the read loop under every way a stream can be cut, and hostile lengths.
#include "ProtocolTestHelpers.h"

#include "protocol/Amf3.h"
#include "protocol/FrameReader.h"

#include <QtTest>

using namespace protocol;
using protocoltest::hex;
using Event = FrameReader::Event;

namespace {

// What the reader reported, as text, so runs can be compared in one QCOMPARE.
QStringList describe(const QList<Event> &events) {
    // Values are encoded again and shown as hex, so 5 becomes "received 0405". Error texts are
    // left out: two runs count as equal when kinds, fatal flags and values agree.
    QStringList out;
    for (const Event &e : events)
        out << (e.kind == Event::Received
                    ? QStringLiteral("received ") +
                          QString::fromLatin1(amf3::encode(e.value()).toHex())
                    : QStringLiteral("decode_error%1").arg(e.fatal ? " fatal" : ""));
    return out;
}

// The number goes into both Content and SendTime, so two messages with different numbers never
// compare equal. The Chinese text puts multi-byte characters in the stream, which the split test
// then also cuts through.
QVariantMap chatMessage(int i) {
    return {{"CommandName", "COMMAND_MESSAGE"},
            {"Body", QVariantMap{{"Type", 1},
                                 {"Content", QStringLiteral("你好 %1").arg(i)},
                                 {"SenderCode", "p01"},
                                 {"SendTime", 1700000000 + i},
                                 {"Group", 0}}}};
}

} // namespace

// The split test compares runs over one prepared stream; the other cases build small inputs of
// their own and look at the reader's state between feeds.
class TestFrameReader : public QObject {
    Q_OBJECT

private slots:
    void everySplitGivesTheSameEvents();
    void twoFramesInOneRead();
    void partialNextFrameWaits();
    void lengthAloneWaitsForTheBody();
    void emptyBodyIsADecodeError();
    void badLengthStopsTheReader_data();
    void badLengthStopsTheReader();
    void encodeFrameLayout();
    void actionFrameAsTheMapEncodes_data();
    void actionFrameAsTheMapEncodes();

private:
    // Filled by buildStream and then only read. m_expected holds the described events of m_stream
    // fed in one piece.
    QByteArray m_stream;
    QStringList m_expected;
    void buildStream();
};

void TestFrameReader::buildStream() {
    if (!m_stream.isEmpty())
        return;
    // A record, a body that does not decode, a body with bytes after its value (ignored),
    // an offline list and a tiny frame.
    m_stream = encodeFrame(chatMessage(1));
    // This failure is not fatal: the length is sound, so the reader can step over the body to the
    // next frame.
    m_stream += encodeFrameBody(hex("12 00"));
    // The two extra bytes count in the frame length, so the reader must advance by the length and
    // not by what the decoder used up.
    m_stream += encodeFrameBody(amf3::encode(QVariantList{1, 2, 3}) + hex("ff ff"));
    m_stream += encodeFrame(
        QVariantMap{{"ActionCode", 1}, {"Body", QVariantList{chatMessage(2), chatMessage(3)}}});
    m_stream += encodeFrame(7);
    // The expected events come from the reader itself, so the checks below pin the number of
    // events and the two odd bodies by hand. Without them a reader that is wrong in the same way
    // for every split would pass.
    FrameReader reader;
    m_expected = describe(reader.feed(m_stream));
    QCOMPARE(m_expected.size(), 5);
    QCOMPARE(m_expected[1], QStringLiteral("decode_error"));
    QCOMPARE(m_expected[2],
             QStringLiteral("received ") + amf3::encode(QVariantList{1, 2, 3}).toHex());
}

void TestFrameReader::everySplitGivesTheSameEvents() {
    buildStream();
    const qsizetype n = m_stream.size();
    // Every cut into two and three pieces, and one byte at a time.
    for (qsizetype i = 0; i <= n; ++i) {
        // Starting at i makes the middle piece empty when i equals j, which is the cut into two.
        // The ends 0 and n add empty first and last pieces, so empty feeds are covered in all
        // positions.
        for (qsizetype j = i; j <= n; ++j) {
            FrameReader reader;
            QList<Event> events = reader.feed(QByteArrayView(m_stream).first(i));
            events += reader.feed(QByteArrayView(m_stream).sliced(i, j - i));
            events += reader.feed(QByteArrayView(m_stream).sliced(j));
            const QStringList got = describe(events);
            // A plain comparison lets the failure name both cut positions, which QCOMPARE alone
            // would not show.
            if (got != m_expected)
                QFAIL(qPrintable(
                    QStringLiteral("cut at %1 and %2: %3").arg(i).arg(j).arg(got.join(", "))));
            // After the last frame nothing may stay behind, or it would be taken as the start of
            // the next one.
            QCOMPARE(reader.bufferedBytes(), 0);
        }
    }
    FrameReader reader;
    QList<Event> events;
    // The view points at the loop variable, which holds another byte on the next turn, so the
    // reader has to copy what it cannot use yet.
    for (char c : m_stream)
        events += reader.feed(QByteArrayView(&c, 1));
    QCOMPARE(describe(events), m_expected);
}

void TestFrameReader::twoFramesInOneRead() {
    FrameReader reader;
    const auto events = reader.feed(encodeFrame(chatMessage(1)) + encodeFrame(chatMessage(2)));
    QCOMPARE(events.size(), 2);
    QCOMPARE(events[0].value(), QVariant(chatMessage(1)));
    QCOMPARE(events[1].value(), QVariant(chatMessage(2)));
}

void TestFrameReader::partialNextFrameWaits() {
    const QByteArray next = encodeFrame(chatMessage(2));
    // Up to four bytes of the next frame are at most its length field. Even with all four there
    // the length is not taken, so lengthPending stays false and the k bytes remain buffered.
    for (int k = 1; k <= 4; ++k) {
        FrameReader reader;
        QCOMPARE(reader.feed(encodeFrame(chatMessage(1)) + next.first(k)).size(), 1);
        QCOMPARE(reader.bufferedBytes(), k);
        QVERIFY(!reader.lengthPending());
        QVERIFY(reader.feed({}).isEmpty()); // nothing new: nothing happens
        const auto rest = reader.feed(next.sliced(k));
        QCOMPARE(rest.size(), 1);
        QCOMPARE(rest[0].value(), QVariant(chatMessage(2)));
    }
}

void TestFrameReader::lengthAloneWaitsForTheBody() {
    const QByteArray frame = encodeFrame(chatMessage(1));
    FrameReader reader;
    // Four length bytes and one body byte: the fifth byte is what makes the reader take the
    // length. frameLength counts the body without the four bytes before it.
    QVERIFY(reader.feed(frame.first(5)).isEmpty());
    QVERIFY(reader.lengthPending());
    QCOMPARE(reader.frameLength(), frame.size() - 4);
    // This feeds all but the last byte: 5 + (size - 6) + 1 = size. The event must come with that
    // last byte and not before.
    QVERIFY(reader.feed(frame.sliced(5, frame.size() - 6)).isEmpty());
    const auto events = reader.feed(frame.last(1));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events[0].kind, Event::Received);
    QVERIFY(!reader.lengthPending());
}

void TestFrameReader::emptyBodyIsADecodeError() {
    FrameReader reader;
    // Four bytes alone are not taken as a length yet.
    QVERIFY(reader.feed(hex("00 00 00 00")).isEmpty());
    // The first byte of this frame, 00 0 00 02 04 05, is the fifth one the reader was waiting for.
    // The zero length is then taken and reported, and the same feed goes on to decode 5.
    const auto events = reader.feed(encodeFrame(5));
    QCOMPARE(describe(events), (QStringList{"decode_error", "received 0405"}));
    QVERIFY(!events[0].error.isEmpty());
    QVERIFY(!reader.failed());
}

// As big-endian signed numbers the heads are -1, -2147483648 and 16777217. Each carries a fifth
// byte, since a length is not judged before one follows it.
void TestFrameReader::badLengthStopsTheReader_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::newRow("negative") << hex("ff ff ff ff 00");
    QTest::newRow("minimum int") << hex("80 00 00 00 00");
    QTest::newRow("16 MiB + 1") << hex("01 00 00 01 00");
}

void TestFrameReader::badLengthStopsTheReader() {
    QFETCH(QByteArray, head);
    FrameReader reader;
    // The frame before the bad length is still delivered. The one after it is lost, because
    // without a usable length there is no telling where the next frame starts.
    const auto events = reader.feed(encodeFrame(1) + head + encodeFrame(2));
    QCOMPARE(describe(events), (QStringList{"received 0401", "decode_error fatal"}));
    QVERIFY(events[1].error.text().contains("frame length"));
    QVERIFY(reader.failed());
    // A failed reader drops its input instead of collecting it, so bufferedBytes stays 0 until
    // reset makes it usable again.
    QVERIFY(reader.feed(encodeFrame(3)).isEmpty());
    QCOMPARE(reader.bufferedBytes(), 0);
    reader.reset();
    QCOMPARE(reader.feed(encodeFrame(3)).size(), 1);
}

void TestFrameReader::encodeFrameLayout() {
    // The body is three bytes: 09 marks an array, 01 is a count of zero with the inline bit set,
    // and the last 01 is the empty key that ends the named part.
    QCOMPARE(encodeFrame(QVariantList{}), hex("00 00 00 03 09 01 01"));
    // The cap is a parameter: a length right at it waits, one above fails.
    FrameReader small(16);
    // 00 00 00 10 is a length of 16, and the 01 after it makes the reader take it.
    QVERIFY(small.feed(hex("00 00 00 10 01")).isEmpty());
    QVERIFY(!small.failed());
    FrameReader smaller(15);
    QCOMPARE(smaller.feed(hex("00 00 00 10 01")).size(), 1);
    QVERIFY(smaller.failed());
}

void TestFrameReader::actionFrameAsTheMapEncodes_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("sameBytes"); // else the same value: repeats are not references
    QTest::newRow("no text") << 2 << QStringList{} << true;
    QTest::newRow("guids") << 2 << QStringList{"5B1F0C4E-96A2-4A8D-9E3B-2C7D1A0F8E61", "g-2", ""}
                           << true;
    // 200 characters of three UTF-8 bytes each are 600 bytes, so the string length needs more than
    // one byte in AMF3, as does the code 300.
    QTest::newRow("long and not ASCII") << 300 << QStringList{QString(200, QChar(0x73ed))} << true;
    // The map encoder writes the second "g-1" as a reference to the first, while encodeActionFrame
    // writes it out again. A text equal to the key "Body" differs in the same way.
    QTest::newRow("a text twice") << 3 << QStringList{"g-1", "g-1"} << false;
    QTest::newRow("a text like a key") << 2 << QStringList{"Body"} << false;
}

void TestFrameReader::actionFrameAsTheMapEncodes() {
    QFETCH(int, code);
    QFETCH(QStringList, texts);
    QFETCH(bool, sameBytes);
    const QVariantMap map{{"ActionCode", code}, {"Body", texts}};
    const QByteArray frame = encodeActionFrame(code, texts);
    // Rows with false only skip this check; nothing requires their bytes to differ. The decoded
    // value and the length field are checked for every row.
    if (sameBytes)
        QCOMPARE(frame, encodeFrame(map));
    const protocol::Result<QVariant> back = amf3::decode(QByteArrayView(frame).sliced(4));
    QVERIFY(back);
    QCOMPARE(back->toMap().value("ActionCode").toInt(), code);
    QCOMPARE(back->toMap().value("Body").toStringList(), texts);
    QCOMPARE(qFromBigEndian<qint32>(frame.constData()), frame.size() - 4);
}

QTEST_GUILESS_MAIN(TestFrameReader)
#include "tst_framereader.moc"
