#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdarg>
#include <cstddef>
#include <cstring>

namespace protocol {

// The text of a decoding error, written when it is first read. Most hostile input fails, and
// formatting every message into a new QString cost more than the parse; a reader keeps what
// the text is made of instead ("<codec>: <what> at offset <n>"), and the text, once read, is
// byte for byte what formatting it at once would have given.
class ErrorText {
public:
    ErrorText() = default;
    ErrorText(QString text) : m_text(std::move(text)) {}
    // Copies take what the text is made of, no more.
    ErrorText(const ErrorText &other) : m_text(other.m_text) { copyParts(other); }
    ErrorText(ErrorText &&other) noexcept : m_text(std::move(other.m_text)) { copyParts(other); }
    ErrorText &operator=(const ErrorText &other) {
        if (this != &other) {
            m_text = other.m_text;
            copyParts(other);
        }
        return *this;
    }
    ErrorText &operator=(ErrorText &&other) noexcept {
        if (this != &other) {
            m_text = std::move(other.m_text);
            copyParts(other);
        }
        return *this;
    }

    // "<codec>: <what> at offset <offset>".
    static ErrorText at(const char *codec, qsizetype offset, const QString &what);
    // "<codec>: <format with args> at offset <offset>", printf-style, format a string literal.
    // The codec and texts passed for %s are copied; a format beyond what is kept (many
    // arguments, long texts, * widths) is written at once.
    static ErrorText at(const char *codec, qsizetype offset, const char *format, va_list args);
    static ErrorText atf(const char *codec, qsizetype offset, const char *format, ...)
        Q_ATTRIBUTE_FORMAT_PRINTF(3, 4);
    // "<prefix><inner>", prefix a string literal; written when read, as inner is. A prefix on
    // an inner text that has one already is joined at once.
    static ErrorText prefixed(const char *prefix, ErrorText inner);

    bool isEmpty() const { return !m_deferred && !m_prefix && m_text.isEmpty(); }
    const QString &text() const {
        if (m_deferred || m_prefix)
            write();
        return m_text;
    }

private:
    // What an argument was read as, so that it is handed back as the same type.
    enum Kind : quint8 { Int, Long, LongLong, UInt, ULong, ULongLong, Text, Double };
    union Arg {
        long long i; // Text: where the copy starts in chars
        unsigned long long u;
        double d;
    };
    static constexpr int kMaxArgs = 4;
    static constexpr int kMaxChars = 32; // codec and %s texts, each with its terminating 0

    void copyParts(const ErrorText &other);
    // Reads the arguments format names; false when it needs more room than is kept.
    bool keep(const char *format, va_list args);
    bool keepText(const char *text, long long &at);
    static QString whatText(const char *codec, qint64 offset, const QString &what);
    // The text of one plain directive (%d, %05x, %llu, %s) into out, or -1 for the ones
    // left to the C library.
    int plainDirective(const char *directive, const char *conv, int arg, char *out) const;
    void write() const;
    void writeDeferred() const;

    // The text; while deferred without a format, the what it is made of.
    mutable QString m_text;
    mutable bool m_deferred = false;
    quint8 m_argCount = 0;
    quint8 m_charsUsed = 0;
    const char *m_format = nullptr;         // the reader's: a string literal
    mutable const char *m_prefix = nullptr; // a string literal, put before the rest
    qint64 m_offset = 0;
    // Side by side, so that a copy takes them in one go up to the last character used:
    // errors are moved several times on their way out of a reader.
    struct Kept {
        quint8 kinds[kMaxArgs];
        Arg args[kMaxArgs];
        char chars[kMaxChars]; // the codec first
    };
    Kept m_kept;
};

inline void ErrorText::copyParts(const ErrorText &other) {
    m_deferred = other.m_deferred;
    m_argCount = other.m_argCount;
    m_charsUsed = other.m_charsUsed;
    m_format = other.m_format;
    m_prefix = other.m_prefix;
    m_offset = other.m_offset;
    if (!m_deferred)
        return;
    std::memcpy(&m_kept, &other.m_kept, offsetof(Kept, chars) + m_charsUsed);
}

} // namespace protocol
