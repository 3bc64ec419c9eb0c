/*
 * Checks the conversion of Chinese names to Pinyin, and the index letter and search built for such
 * names. The table is first compared with the GB 2312 characters that iconv yields, so that gaps,
 * doubles and strays show up without trusting the table itself. After that, rows of sample text
 * fix the results of toPinYin, indexLetter and matchesSearch.
 */
#include "contacts/PinYinHelper.h"

#include <QSet>
#include <QtTest>

#include <iconv.h>

namespace {

// The GB 2312 Hanzi (rows 16-87) as the C library's converter decodes them, independent of
// the generator that built the table.
QString gb2312Hanzi() {
    // The target comes first in iconv_open. UTF-16LE writes no byte order mark, so one character
    // fills exactly two bytes, which are then read as a char16_t on a little-endian machine.
    iconv_t cd = iconv_open("UTF-16LE", "GB2312");
    // The empty result makes the size check in tableCoversGb2312Once() fail if the converter does
    // not exist.
    if (cd == iconv_t(-1))
        return {};
    QString out;
    for (int row = 16; row <= 87; ++row) {
        for (int cell = 1; cell <= 94; ++cell) {
            // Row and cell are each raised by 0xA0 to get the two bytes of the encoded character:
            // row 16, cell 1 is B0 A1, and row 87, cell 94 is F7 FE.
            char in[2] = {char(0xA0 + row), char(0xA0 + cell)};
            char16_t u[2] = {};
            char *inp = in;
            char *outp = reinterpret_cast<char *>(u);
            // iconv moves the pointers and lowers both counts as it works, so they are set afresh
            // for each cell.
            size_t inLeft = 2, outLeft = sizeof u;
            // The call without buffers resets the converter, so a cell that failed cannot affect
            // the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // Of the four output bytes, two must be left, which means exactly one UTF-16 unit was
            // written. The loops visit 72 x 94 = 6768 cells, and 6763 characters are expected, so
            // five cells are unassigned and fail here.
            if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1) && outLeft == 2)
                out.append(QChar(u[0]));
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

class TestPinYin : public QObject {
    Q_OBJECT

private slots:
    void tableCoversGb2312Once();
    void everyGb2312HanziConverts();
    void toPinYin_data();
    void toPinYin();
    void indexLetter_data();
    void indexLetter();
    void searchMatches_data();
    void searchMatches();
};

// Three checks together prove that the table and the character set are the same: no character
// occurs twice, the total is 6763, and each of the 6763 converted characters is found.
void TestPinYin::tableCoversGb2312Once() {
    const QString gb = gb2312Hanzi();
    QCOMPARE(gb.size(), 6763);

    QSet<QString> keys;
    QSet<QChar> chars;
    int total = 0;
    for (const auto &row : PinYinHelper::PinYin) {
        const QString key = QString::fromLatin1(row.key);
        QVERIFY2(!key.isEmpty() && key == key.toLower(), row.key);
        // No Pinyin syllable begins with these letters. The v that stands for the u with umlaut
        // comes only after a consonant, as in "lv" and "nv".
        QVERIFY2(!key.startsWith('i') && !key.startsWith('u') && !key.startsWith('v'), row.key);
        keys.insert(key);
        for (QChar c : QString::fromUtf16(row.chars)) {
            ++total;
            QVERIFY2(!chars.contains(c), qPrintable(QString(c) + " stands in two rows"));
            chars.insert(c);
        }
    }
    // The set drops repeats, so this counts different syllables and not table rows.
    QCOMPARE(keys.size(), 398);
    QCOMPARE(total, 6763);
    for (QChar c : gb)
        QVERIFY2(chars.contains(c), qPrintable(QString(c) + " is missing"));
}

void TestPinYin::everyGb2312HanziConverts() {
    QSet<QString> keys;
    for (const auto &row : PinYinHelper::PinYin)
        keys.insert(QString::fromLatin1(row.key));

    for (QChar c : gb2312Hanzi()) {
        const QString syllable = PinYinHelper::toPinYin(QString(c));
        QVERIFY2(!syllable.isEmpty(), qPrintable(QString(c)));
        QVERIFY2(syllable.at(0).isUpper() && keys.contains(syllable.toLower()),
                 qPrintable(QString(c) + " gives " + syllable));
        QVERIFY2(!QStringLiteral("IUV").contains(syllable.at(0)), qPrintable(QString(c)));
    }
}

// The rows fix these rules: Latin letters and digits in ASCII stay as they are, each known Chinese
// character becomes a capitalised syllable, a run of spaces and hyphens becomes one hyphen, and
// anything else disappears.
void TestPinYin::toPinYin_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("punctuation only") << "，。！（）【】"
                                      << "";
    // These are traditional forms, which GB 2312 does not contain.
    QTest::newRow("outside GB 2312") << "龍門"
                                     << "";
    // One character made of two QChars; neither half may leave a trace.
    QTest::newRow("surrogate pair") << "\U00020000"
                                    << "";
    QTest::newRow("full-width letters and digits") << "ＡＢ１２"
                                                   << "";
    QTest::newRow("two characters") << "李明"
                                    << "LiMing";
    QTest::newRow("latin keeps case") << "tom"
                                      << "tom";
    QTest::newRow("latin words") << "Tom Lee"
                                 << "Tom-Lee";
    QTest::newRow("leading spaces") << "  张三"
                                    << "-ZhangSan";
    QTest::newRow("mixed order") << "李明2"
                                 << "LiMing2";
    QTest::newRow("mixed latin") << "Amy王 3班"
                                 << "AmyWang-3Ban";
    QTest::newRow("hyphen runs") << "a - -b"
                                 << "a-b";
    // The bracket vanishes without ending the run, so the hyphens on its two sides still merge
    // into one.
    QTest::newRow("dropped between hyphens") << "王-（-李"
                                             << "Wang-Li";
    QTest::newRow("space between chinese") << "欧阳 娜娜"
                                           << "OuYang-NaNa";
    QTest::newRow("u umlaut") << "吕女略虐"
                              << "LvNvLueNue";
    // Each of these characters has several readings, and the table gives one regardless of
    // context: the first becomes "Dan", although it is read "Shan" as a surname.
    QTest::newRow("ten readings") << "单曾解仇区朴查翟覃尉"
                                  << "DanZengJieChouQuPuChaDiTanWei";
}

void TestPinYin::toPinYin() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(PinYinHelper::toPinYin(text), expected);
}

// The letter is the first character of the converted text in upper case, so a leading space yields
// the hyphen it turns into, and a name that converts to nothing yields an empty string.
void TestPinYin::indexLetter_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("letter");

    QTest::newRow("latin lower") << "tom"
                                 << "T";
    QTest::newRow("chinese") << "唐丽"
                             << "T";
    QTest::newRow("digit") << "2号"
                           << "2";
    QTest::newRow("leading space") << " 李"
                                   << "-";
    QTest::newRow("leading hyphen") << "-Li"
                                    << "-";
    QTest::newRow("skips bracket") << "（张）"
                                   << "Z";
    QTest::newRow("skips full-width") << "Ａ王"
                                      << "W";
    QTest::newRow("nothing converts") << "龍？"
                                      << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPinYin::indexLetter() {
    QFETCH(QString, name);
    QFETCH(QString, letter);
    QCOMPARE(PinYinHelper::indexLetter(name), letter);
}

// A search may hit the name itself, its Pinyin or its initials, in any letter case. "yiming" is
// found inside "ChenYiMing", so a hit need not start at the beginning of the name.
void TestPinYin::searchMatches_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("found");
    QTest::newRow("Chinese, substring") << "张伟"
                                        << "伟" << true;
    QTest::newRow("Chinese, not there") << "张伟"
                                        << "张三" << false;
    QTest::newRow("initials") << "张伟"
                              << "zw" << true;
    QTest::newRow("initials, any case") << "张伟"
                                        << "ZW" << true;
    // "zh" occurs both in "ZhangZiHan" and in the initials ZZH.
    QTest::newRow("one initial") << "张子涵"
                                 << "zh" << true;
    QTest::newRow("whole pinyin") << "张伟"
                                  << "zhangwei" << true;
    QTest::newRow("whole pinyin, mixed case") << "张伟"
                                              << "ZhangWei" << true;
    QTest::newRow("part of the syllables") << "陈一鸣"
                                           << "yiming" << true;
    QTest::newRow("initials out of order") << "张伟"
                                           << "wz" << false;
    QTest::newRow("another name") << "李静"
                                  << "zw" << false;
    QTest::newRow("Latin name, any case") << "Emma"
                                          << "em" << true;
    QTest::newRow("Latin name, its initial") << "Emma Li"
                                             << "el" << true;
    // Dropping the digit would leave "zw", which does match; the digit has to count.
    QTest::newRow("pinyin with a digit does not widen") << "张伟"
                                                        << "zw1" << false;
    QTest::newRow("empty search finds all") << "张伟"
                                            << "" << true;
}

void TestPinYin::searchMatches() {
    QFETCH(QString, name);
    QFETCH(QString, search);
    QTEST(PinYinHelper::matchesSearch(name, search), "found");
}

// Runs without an application object, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestPinYin)
#include "tst_pinyin.moc"
