#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdarg>

namespace protocol {

// The text of a decoding error, written when it is first read. Most hostile input fails, and
// formatting every message into a new QString cost more than the parse; a reader keeps what
// the text is made of instead ("<codec>: <what> at offset <n>"), and the text, once read, is
// byte for byte what formatting it at once would have given.
class ErrorText {
public:
    ErrorText() = default;
    ErrorText(QString text) : m_text(std::move(text)) {}

    // "<codec>: <what> at offset <offset>".
    static ErrorText at(const char *codec, qsizetype offset, const QString &what);
    // "<codec>: <format with args> at offset <offset>", printf-style. Texts passed for %s are
    // copied; a format beyond what is kept (many arguments, long texts, * widths) is written
    // at once.
    static ErrorText at(const char *codec, qsizetype offset, const char *format, va_list args);
    static ErrorText atf(const char *codec, qsizetype offset, const char *format, ...)
        Q_ATTRIBUTE_FORMAT_PRINTF(3, 4);

    bool isEmpty() const { return !m_deferred && m_text.isEmpty(); }
    const QString &text() const {
        if (m_deferred)
            write();
        return m_text;
    }

private:
    // What an argument was read as, so that it is handed back as the same type.
    enum Kind : quint8 { Int, Long, LongLong, UInt, ULong, ULongLong, Text, Double };
    union Arg {
        long long i; // Text: where the copy starts in m_chars
        unsigned long long u;
        double d;
    };
    static constexpr int kMaxArgs = 6;
    static constexpr int kMaxChars = 64; // codec and %s texts, each with its terminating 0

    // Reads the arguments format names; false when it needs more room than is kept.
    bool keep(const char *format, va_list args);
    bool keepText(const char *text, long long &at);
    static QString whatText(const char *codec, qint64 offset, const QString &what);
    void write() const;

    // The text; while deferred without a format, the what it is made of.
    mutable QString m_text;
    mutable bool m_deferred = false;
    const char *m_format = nullptr; // the reader's: a string literal
    qint64 m_offset = 0;
    quint8 m_argCount = 0;
    quint8 m_charsUsed = 0;
    quint8 m_kinds[kMaxArgs] = {};
    Arg m_args[kMaxArgs] = {};
    char m_chars[kMaxChars] = {}; // the codec first
};

} // namespace protocol
