#pragma once

#include <QString>
#include <array>

// Turns a name in Chinese characters, Latin letters or both into Hanyu Pinyin, one
// capitalised syllable per character; the contact directory files people under the
// first letter of the result.
class PinYinHelper {
public:
    // One syllable (lowercase, no tones; ü is v in lv and nv) and all the GB 2312
    // characters read with it. Every GB 2312 Hanzi stands in exactly one row.
    struct Row {
        const char *key;
        const char16_t *chars;
    };
    static const std::array<Row, 398> PinYin;

    // ASCII letters and digits are kept, spaces become hyphens, runs of hyphens shrink to
    // one, each character of the table gives its syllable and everything else is dropped.
    static QString toPinYin(const QString &text);

    // The directory's group key: the first character of toPinYin(name), upper-cased;
    // empty when nothing in the name converts.
    static QString indexLetter(const QString &name);

    // The contacts search: the name holds the search text as it stands (Chinese text is
    // matched only so); and text in Latin letters also finds a name whose pinyin holds it,
    // as initials or whole syllables, in any case ("zw" and "ZhangWei" find 张伟).
    static bool matchesSearch(const QString &name, const QString &search);
    // The name's pinyin as lower-case letters: whole syllables run together ("zhangwei") and
    // the first letter of each syllable or Latin word ("zw"); other characters are dropped.
    static QString spelledOut(const QString &name);
    static QString initials(const QString &name);

private:
    static QString arraySearch(QChar ch);
    static QString ucfirst(QString word);
};
