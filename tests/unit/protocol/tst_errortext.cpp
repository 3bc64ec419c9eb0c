// Error texts written when first read: the same bytes as formatting them at once.
#include "protocol/ErrorText.h"
#include "protocol/WireReader.h"

#include <QtTest>

#include <cstdio>
#include <limits>
#include <string>

using namespace protocol;

namespace {

// What the readers wrote at once: "<codec>: <text> at offset <n>", cut at 399 characters.
template <typename... Args> QString atOnce(const char *format, Args... args) {
    // snprintf returns the length the whole text needs, so arguments must format to fewer than
    // 2048 bytes for the n bytes read below to lie inside this buffer.
    char text[2048];
    const int n = std::snprintf(text, sizeof text, format, args...);
    const QString full =
        QStringLiteral("amf3: ") + QString::fromLatin1(text, n) + QStringLiteral(" at offset 7");
    // The cut counts the "amf3: " prefix, so 393 characters are left for the text and the offset
    // together.
    return full.left(399);
}

// A failed check returns from this helper only, so the later calls in the same slot still run.
template <typename... Args> void same(const char *format, Args... args) {
    const ErrorText later = ErrorText::atf("amf3", 7, format, args...);
    QVERIFY(!later.isEmpty());
    QCOMPARE(later.text(), atOnce(format, args...));
    QCOMPARE(later.text(), atOnce(format, args...)); // read again, the same
}

} // namespace

// Most cases build an ErrorText, read it with text() and compare with a string made independently;
// the last goes through WireReader, which makes its errors from a codec name and an offset.
class TestErrorText : public QObject {
    Q_OBJECT

private slots:
    void formatsLikePrintf() {
        same("unknown marker 0x%02x", 0x7f);
        same("%s%sreference %llu beyond a table of %llu", "string", " ", 5ull, 2ull);
        same("%s%sreference %llu beyond a table of %llu", "", "", 0ull, 0ull);
        same("length %lld beyond the %lld bytes left", -1ll, 3ll);
        // 4000000000 is above the int range: an argument kept as signed would print as -294967296.
        same("%u items, %d deep, %ld, %lu, %zu, %5.2f, %c, %-4s|, %i%%", 4000000000u, -3, -5l, 6ul,
             std::size_t(9), 2.5, 'x', "ab", 12);
        same("%05d %3d %-3d| %x %X %08llx %lld %llu %+d", -42, 7, 7, 0u, 255u, 0xbeefull,
             std::numeric_limits<long long>::min(), std::numeric_limits<unsigned long long>::max(),
             5);
        // The length modifiers narrow the value: 0x1ff prints as ff and 70000 as 4464 (70000 -
        // 65536). The precision turns 5 into 005 and the # flag gives 0x1f.
        same("%hhx %hd %.3d %#x %s", 0x1ffu, 70000, 5, 31u, "");
        // 6 characters of prefix and 390 digits make 396, so just " an" of the words after them
        // remains.
        same("%0390d and the offset cut off", 1); // longer than the reader's room
        // 6 + 300 + 90 + 3 is exactly 399, so the whole offset part is dropped.
        same("%0300d%090d%s", 1, 2, "cut");       // cut inside a directive
    }

    void beyondWhatIsKept() {
        // Many arguments, long texts and * widths are written at once, to the same text.
        same("%d %d %d %d %d %d %d", 1, 2, 3, 4, 5, 6, 7);
        const std::string longText(120, 'k');
        same("key %s of %s", longText.c_str(), longText.c_str());
        // The width takes an argument of its own: 6 and 42 print as four spaces and 42.
        same("%*d", 6, 42);
    }

    void copiesTexts() {
        char name[] = "trait";
        const ErrorText later = ErrorText::atf("amf3", 7, "%s reference", name);
        // The buffer changes before the first read, so an error that had kept only the pointer
        // would read "Xrait".
        name[0] = 'X';
        QCOMPARE(later.text(), QStringLiteral("amf3: trait reference at offset 7"));
    }

    void plainWhat() {
        QCOMPARE(ErrorText::at("amf0", 12, QStringLiteral("truncated value")).text(),
                 QStringLiteral("amf0: truncated value at offset 12"));
        QVERIFY(ErrorText().isEmpty());
        QVERIFY(ErrorText().text().isEmpty());
        QCOMPARE(ErrorText(QStringLiteral("as given")).text(), QStringLiteral("as given"));
    }

    void prefixes() {
        const char *head = "command line: header field: ";
        const ErrorText deferred = ErrorText::atf("amf3", 7, "unknown marker 0x%02x", 0x7f);
        // Reading deferred here makes the second row an error already written, while the first row
        // holds an equal one still unread.
        const QString inner = deferred.text();
        const struct {
            ErrorText inner;
            QString text;
        } rows[] = {
            {ErrorText::atf("amf3", 7, "unknown marker 0x%02x", 0x7f), inner},
            {deferred, inner}, // written already
            {ErrorText::at("amf0", 12, QStringLiteral("truncated value")),
             QStringLiteral("amf0: truncated value at offset 12")},
            {ErrorText(QStringLiteral("as given")), QStringLiteral("as given")},
            {ErrorText(), QString()},
        };
        for (const auto &row : rows) {
            const ErrorText once = ErrorText::prefixed(head, row.inner);
            // Even the empty error becomes a real one under a prefix: its text is then the prefix
            // alone.
            QVERIFY(!once.isEmpty());
            const ErrorText copy = once; // before and after writing, the same
            QCOMPARE(once.text(), QLatin1String(head) + row.text);
            QCOMPARE(once.text(), QLatin1String(head) + row.text);
            QCOMPARE(copy.text(), once.text());
            // Prefixes nest outermost first, giving "outer: command line: header field: " before
            // the row's text.
            QCOMPARE(ErrorText::prefixed("outer: ", once).text(),
                     QLatin1String("outer: ") + once.text());
            QCOMPARE(ErrorText::prefixed("outer: ", copy).text(),
                     QLatin1String("outer: ") + once.text());
        }
        // A null prefix adds nothing.
        QCOMPARE(ErrorText::prefixed(nullptr, deferred).text(), inner);
    }

    void readerKeepsTheFirstFailure() {
        const QByteArray bytes("\x01", 1);
        WireReader in(bytes, "amf3");
        quint16 v;
        // One byte is too short for a u16. The failed read leaves the position at 0, which is why
        // the error made after clearError below also says offset 0.
        QVERIFY(!in.u16(v));
        QVERIFY(!in.failf("later %d", 1));
        QCOMPARE(in.error(), QStringLiteral("amf3: truncated value at offset 0"));
        in.clearError();
        QVERIFY(!in.failf("later %d", 1));
        QCOMPARE(in.error(), QStringLiteral("amf3: later 1 at offset 0"));
    }
};

QTEST_GUILESS_MAIN(TestErrorText)
#include "tst_errortext.moc"
