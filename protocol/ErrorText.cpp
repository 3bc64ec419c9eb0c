#include "protocol/ErrorText.h"

#include <cstdio>
#include <cstring>

namespace protocol {

namespace {

constexpr int kMaxText = 400; // what failf wrote into before: longer texts are cut

// The conversion a printf format ends its specification with.
bool isConversion(char c) {
    return std::strchr("diouxXcspfFeEgGaAn", c) != nullptr;
}

} // namespace

ErrorText ErrorText::at(const char *codec, qsizetype offset, const QString &what) {
    ErrorText e;
    long long ignored;
    if (!e.keepText(codec, ignored))
        return ErrorText(whatText(codec, offset, what));
    e.m_deferred = true;
    e.m_text = what;
    e.m_offset = offset;
    return e;
}

QString ErrorText::whatText(const char *codec, qint64 offset, const QString &what) {
    char at[40];
    const int n = std::snprintf(at, sizeof at, " at offset %lld", qlonglong(offset));
    QString text;
    text.reserve(qsizetype(std::strlen(codec)) + 2 + what.size() + n);
    text.append(QLatin1String(codec)).append(QLatin1String(": ")).append(what);
    return text.append(QLatin1String(at, n));
}

ErrorText ErrorText::atf(const char *codec, qsizetype offset, const char *format, ...) {
    va_list args;
    va_start(args, format);
    ErrorText e = at(codec, offset, format, args);
    va_end(args);
    return e;
}

ErrorText ErrorText::at(const char *codec, qsizetype offset, const char *format, va_list args) {
    ErrorText e;
    e.m_offset = offset;
    e.m_format = format;
    long long ignored;
    va_list copy;
    va_copy(copy, args);
    if (e.keepText(codec, ignored) && e.keep(format, copy)) {
        e.m_deferred = true;
        va_end(copy);
        return e;
    }
    va_end(copy);
    // Beyond what is kept: written now, as it always was.
    char text[kMaxText];
    const auto room = [&](int used) { return used < kMaxText ? used : kMaxText - 1; };
    int n = room(std::snprintf(text, sizeof text, "%s: ", codec));
    n = room(n + std::vsnprintf(text + n, sizeof text - n, format, args));
    n = room(n + std::snprintf(text + n, sizeof text - n, " at offset %lld", qlonglong(offset)));
    e.m_text = QString::fromLatin1(text, n);
    e.m_format = nullptr;
    return e;
}

bool ErrorText::keepText(const char *text, long long &at) {
    const std::size_t length = std::strlen(text ? text : "(null)");
    if (length + 1 > std::size_t(kMaxChars - m_charsUsed))
        return false;
    at = m_charsUsed;
    std::memcpy(m_chars + m_charsUsed, text ? text : "(null)", length + 1);
    m_charsUsed = quint8(m_charsUsed + length + 1);
    return true;
}

bool ErrorText::keep(const char *format, va_list args) {
    for (const char *p = std::strchr(format, '%'); p; p = std::strchr(p, '%')) {
        ++p;
        if (*p == '%') {
            ++p;
            continue;
        }
        int longs = 0;
        bool size = false;
        for (; *p && !isConversion(*p); ++p) {
            if (*p == '*')
                return false;
            if (*p == 'l')
                ++longs;
            else if (*p == 'z' || *p == 'j' || *p == 't')
                size = true;
            else if (*p == 'L' || *p == 'q')
                return false;
        }
        if (!*p || *p == 'n' || m_argCount == kMaxArgs)
            return false;
        if (size)
            longs = 1; // size_t, intmax_t and ptrdiff_t are long here
        static_assert(sizeof(long) == sizeof(std::size_t) && sizeof(long) == sizeof(qptrdiff));
        Arg &a = m_args[m_argCount];
        quint8 &kind = m_kinds[m_argCount];
        switch (*p) {
        case 'd':
        case 'i':
            kind = longs == 0 ? Int : longs == 1 ? Long : LongLong;
            a.i = longs == 0   ? va_arg(args, int)
                  : longs == 1 ? va_arg(args, long)
                               : va_arg(args, long long);
            break;
        case 'c':
            kind = Int;
            a.i = va_arg(args, int);
            break;
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            kind = longs == 0 ? UInt : longs == 1 ? ULong : ULongLong;
            a.u = longs == 0   ? va_arg(args, unsigned)
                  : longs == 1 ? va_arg(args, unsigned long)
                               : va_arg(args, unsigned long long);
            break;
        case 's':
            kind = Text;
            if (longs != 0 || !keepText(va_arg(args, const char *), a.i))
                return false;
            break;
        case 'p':
            return false;
        default: // the floating-point conversions
            kind = Double;
            a.d = va_arg(args, double);
            break;
        }
        ++m_argCount;
        ++p;
    }
    return true;
}

void ErrorText::write() const {
    m_deferred = false;
    const char *codec = m_chars;
    if (!m_format) {
        m_text = whatText(codec, m_offset, m_text);
        return;
    }
    char text[kMaxText];
    const auto room = [&](int used) { return used < kMaxText ? used : kMaxText - 1; };
    int n = room(std::snprintf(text, sizeof text, "%s: ", codec));
    // The format again, each specification handed its argument as the type it was read as.
    int arg = 0;
    for (const char *p = m_format; *p && n < kMaxText - 1;) {
        const char *percent = std::strchr(p, '%');
        const char *end = percent ? percent : p + std::strlen(p);
        const int plain = room(n + int(end - p)) - n;
        std::memcpy(text + n, p, std::size_t(plain));
        n += plain;
        if (!percent)
            break;
        if (percent[1] == '%') {
            n = room(n + std::snprintf(text + n, sizeof text - n, "%%"));
            p = percent + 2;
            continue;
        }
        const char *conv = percent + 1;
        while (!isConversion(*conv))
            ++conv;
        char spec[32];
        const auto specLength = std::size_t(conv - percent + 1);
        if (specLength >= sizeof spec)
            break;
        std::memcpy(spec, percent, specLength);
        spec[specLength] = 0;
        const Arg &a = m_args[arg];
        char *out = text + n;
        const std::size_t left = sizeof text - std::size_t(n);
        int wrote = 0;
        switch (m_kinds[arg]) {
        case Int:
            wrote = std::snprintf(out, left, spec, int(a.i));
            break;
        case Long:
            wrote = std::snprintf(out, left, spec, long(a.i));
            break;
        case LongLong:
            wrote = std::snprintf(out, left, spec, a.i);
            break;
        case UInt:
            wrote = std::snprintf(out, left, spec, unsigned(a.u));
            break;
        case ULong:
            wrote = std::snprintf(out, left, spec, static_cast<unsigned long>(a.u));
            break;
        case ULongLong:
            wrote = std::snprintf(out, left, spec, a.u);
            break;
        case Text:
            wrote = std::snprintf(out, left, spec, m_chars + a.i);
            break;
        default:
            wrote = std::snprintf(out, left, spec, a.d);
            break;
        }
        n = room(n + wrote);
        ++arg;
        p = conv + 1;
    }
    n = room(n + std::snprintf(text + n, sizeof text - n, " at offset %lld", qlonglong(m_offset)));
    m_text = QString::fromLatin1(text, n);
}

} // namespace protocol
