/*
 * Holds a decoding error as its parts and builds the text at the first read. at() copies the codec
 * and the printf arguments into the fixed room of m_kept, or formats at once when they do not fit.
 * text() then goes through write(), where writeDeferred() walks the same format a second time and
 * hands back each argument by its recorded kind. Both walks must agree on where a directive ends
 * and which argument it takes, so a change to keep() needs its match in writeDeferred() and
 * plainDirective().
 */
#include "protocol/ErrorText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace protocol {

namespace {

constexpr int kMaxText = 400; // what failf wrote into before: longer texts are cut

// The conversion a printf format ends its directive with. A switch and the scans below are
// plain loops rather than the C library's: the address sanitizer's wrappers of strchr and
// strlen cost more than the few characters they look at, on every failure of hostile input.
bool isConversion(char c) {
    switch (c) {
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
    case 'c':
    case 's':
    case 'p':
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
    // Listed so that the scan in keep() stops at it and refuses the format, instead of running on
    // to a later letter.
    case 'n':
        return true;
    default:
        return false;
    }
}

// The first '%' from p on, or the terminating 0.
const char *nextPercent(const char *p) {
    while (*p && *p != '%')
        ++p;
    return p;
}

std::size_t length(const char *text) {
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

} // namespace

ErrorText ErrorText::at(const char *codec, qsizetype offset, const QString &what) {
    ErrorText e;
    long long ignored;
    // On a fresh object the codec lands at the start of chars, where writeDeferred() expects it.
    // With its terminating 0 it may have up to 31 characters.
    if (!e.keepText(codec, ignored))
        return ErrorText(whatText(codec, offset, what));
    e.m_deferred = true;
    // Only the middle part for now; m_format stays null, which tells writeDeferred() to finish it
    // through whatText().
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
    // keep() uses up the list it reads, so it gets a copy and args stays unread for vsnprintf
    // below.
    va_copy(copy, args);
    // The codec must be kept before the arguments, since it is found by its position. If keep()
    // gives up halfway, m_deferred is still false and the part-filled m_kept is not used.
    if (e.keepText(codec, ignored) && e.keep(format, copy)) {
        e.m_deferred = true;
        va_end(copy);
        return e;
    }
    va_end(copy);
    // Beyond what is kept: written now, as it always was.
    char text[kMaxText];
    // snprintf returns the length it wanted, not what it wrote. Capping at 399 keeps text + n
    // inside the buffer: after "amf3: " (6), arguments wanting 500 give 506, capped to 399, and
    // the offset finds room for a terminating 0 only.
    const auto room = [&](int used) { return used < kMaxText ? used : kMaxText - 1; };
    int n = room(std::snprintf(text, sizeof text, "%s: ", codec));
    n = room(n + std::vsnprintf(text + n, sizeof text - n, format, args));
    n = room(n + std::snprintf(text + n, sizeof text - n, " at offset %lld", qlonglong(offset)));
    e.m_text = QString::fromLatin1(text, n);
    e.m_format = nullptr;
    return e;
}

ErrorText ErrorText::prefixed(const char *prefix, ErrorText inner) {
    if (!prefix)
        return inner;
    // There is one prefix slot, so the inner text is written with its own prefix first: "a: " on
    // an inner "b: x" gives "a: b: x".
    if (inner.m_prefix)
        return ErrorText(QLatin1String(prefix) + inner.text());
    inner.m_prefix = prefix;
    return inner;
}

bool ErrorText::keepText(const char *text, long long &at) {
    if (!text)
        text = "(null)";
    // Copied as it is measured, up to the room there is.
    const int room = kMaxChars - m_charsUsed;
    char *out = m_kept.chars + m_charsUsed;
    int n = 0;
    while (n < room && (out[n] = text[n]) != 0)
        ++n;
    // The terminating 0 was not reached within the room. With "amf3" kept, 27 of 32 bytes are
    // left, so a text of 26 characters still fits and one of 27 does not. m_charsUsed is unchanged
    // on failure.
    if (n == room)
        return false;
    at = m_charsUsed;
    m_charsUsed = quint8(m_charsUsed + n + 1);
    return true;
}

// Each accepted directive fills one slot of kinds and args, in format order. With codec "amf3",
// "%s has %zu" given "abc" keeps Text with start 5, then ULong with the number.
bool ErrorText::keep(const char *format, va_list args) {
    for (const char *p = nextPercent(format); *p; p = nextPercent(p)) {
        ++p;
        if (*p == '%') {
            ++p;
            continue;
        }
        int longs = 0;
        bool size = false;
        for (; *p && !isConversion(*p); ++p) {
            // A * takes an int argument of its own, for which no slot is planned.
            if (*p == '*')
                return false;
            if (*p == 'l')
                ++longs;
            else if (*p == 'z' || *p == 'j' || *p == 't')
                size = true;
            else if (*p == 'L' || *p == 'q')
                return false;
        }
        // Checked before the slot is touched: a format ending inside a directive, %n, or a fifth
        // argument.
        if (!*p || *p == 'n' || m_argCount == kMaxArgs)
            return false;
        if (size)
            longs = 1; // size_t, intmax_t and ptrdiff_t are long here
        static_assert(sizeof(long) == sizeof(std::size_t) && sizeof(long) == sizeof(qptrdiff));
        Arg &a = m_kept.args[m_argCount];
        quint8 &kind = m_kept.kinds[m_argCount];
        switch (*p) {
        case 'd':
        case 'i':
            // Arguments shorter than int arrive promoted to int, so h and hh need no kind; the
            // directive itself narrows them when it is written.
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
            // Keeps the start within chars rather than a pointer, so the value still holds after
            // the object is copied or moved.
            if (longs != 0 || !keepText(va_arg(args, const char *), a.i))
                return false;
            break;
        case 'p':
            return false;
        default: // the floating-point conversions
            // A float is promoted to double in a variadic call, so one kind serves them all.
            kind = Double;
            a.d = va_arg(args, double);
            break;
        }
        ++m_argCount;
        ++p;
    }
    return true;
}

namespace {

// printf's %[0][width]{d,i,u,x,X} of an integer, without the C library: error texts are read in
// bulk by the fuzz targets, and the library's formatting costs more than the parse there.
int integerText(char *out, unsigned long long magnitude, bool negative, unsigned base, bool upper,
                int width, bool zeroPad) {
    char digits[24];
    int count = 0;
    // Digits come out lowest first and are reversed below. The body runs at least once, so that 0
    // gives "0".
    do {
        const auto d = unsigned(magnitude % base);
        digits[count++] = char(d < 10 ? '0' + d : (upper ? 'A' : 'a') + d - 10);
        magnitude /= base;
    } while (magnitude != 0);
    // Spaces go before the sign and zeros after it. For -42 in width 5, pad is 5 - 2 - 1 = 2,
    // giving "  -42" or "-0042".
    int pad = std::max(0, width - count - (negative ? 1 : 0));
    int n = 0;
    for (; !zeroPad && pad > 0; --pad)
        out[n++] = ' ';
    if (negative)
        out[n++] = '-';
    for (; pad > 0; --pad)
        out[n++] = '0';
    while (count > 0)
        out[n++] = digits[--count];
    // No terminating 0 is written; callers go by the count.
    return n;
}

} // namespace

int ErrorText::plainDirective(const char *directive, const char *conv, int arg, char *out) const {
    const char *q = directive + 1;
    const bool zeroPad = *q == '0';
    if (zeroPad)
        ++q;
    int width = 0;
    for (; *q >= '0' && *q <= '9'; ++q) {
        width = width * 10 + (*q - '0');
        // Keeps the result within the caller's 64 bytes, and the sum from overflowing on a long
        // run of digits.
        if (width > 32)
            return -1;
    }
    while (*q == 'l' || *q == 'z' || *q == 'j' || *q == 't')
        ++q;
    if (q != conv)
        return -1; // other flags, precision, h and hh: the C library
    const Arg &a = m_kept.args[arg];
    switch (*conv) {
    case 's': {
        if (zeroPad || width != 0)
            return -1;
        const char *text = m_kept.chars + a.i;
        const auto n = int(length(text));
        std::memcpy(out, text, std::size_t(n));
        return n;
    }
    case 'd':
    case 'i': {
        // Narrowed back to the type it was read as, which loses nothing since it was only widened
        // for storage.
        const long long v = m_kept.kinds[arg] == Int    ? int(a.i)
                            : m_kept.kinds[arg] == Long ? long(a.i)
                                                        : a.i;
        const bool negative = v < 0;
        // Subtracting in unsigned arithmetic also gives the magnitude of the lowest long long,
        // where -v would overflow.
        const unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(v)
                                                      : static_cast<unsigned long long>(v);
        return integerText(out, magnitude, negative, 10, false, width, zeroPad);
    }
    case 'u':
    case 'x':
    case 'X': {
        const unsigned long long v = m_kept.kinds[arg] == UInt    ? unsigned(a.u)
                                     : m_kept.kinds[arg] == ULong ? static_cast<unsigned long>(a.u)
                                                                  : a.u;
        return integerText(out, v, false, *conv == 'u' ? 10 : 16, *conv == 'X', width, zeroPad);
    }
    // Octal, characters and floating point are left to snprintf in writeDeferred().
    default:
        return -1;
    }
}

void ErrorText::write() const {
    if (m_deferred)
        writeDeferred();
    // Must follow writeDeferred(), which replaces m_text. Clearing m_prefix keeps a second read
    // from putting it in front again.
    if (m_prefix) {
        m_text.prepend(QLatin1String(m_prefix));
        m_prefix = nullptr;
    }
}

void ErrorText::writeDeferred() const {
    // From here m_text is the finished text, and copies no longer need m_kept.
    m_deferred = false;
    const char *codec = m_kept.chars;
    if (!m_format) {
        m_text = whatText(codec, m_offset, m_text);
        return;
    }
    // As snprintf into one buffer of kMaxText: what does not fit is cut off.
    char text[kMaxText];
    int n = 0;
    // Keeps n at 399 or less, dropping the rest: at n = 395, a piece of 10 bytes has 4 copied and
    // n becomes 399.
    const auto put = [&](const char *s, int length) {
        const int fits = std::min(length, kMaxText - 1 - n);
        std::memcpy(text + n, s, std::size_t(std::max(0, fits)));
        n = std::min(n + length, kMaxText - 1);
    };
    put(codec, int(length(codec)));
    put(": ", 2);
    // The format again, each directive handed its argument as the type it was read as.
    int arg = 0;
    for (const char *p = m_format; *p && n < kMaxText - 1;) {
        const char *percent = nextPercent(p);
        put(p, int(percent - p));
        if (!*percent)
            break;
        if (percent[1] == '%') {
            put("%", 1);
            p = percent + 2;
            continue;
        }
        const char *conv = percent + 1;
        // Needs no check for the end of the format, because keep() accepted it only after finding
        // a conversion for each directive.
        while (!isConversion(*conv))
            ++conv;
        p = conv + 1;
        char plain[64];
        const int length = plainDirective(percent, conv, arg, plain);
        if (length >= 0) {
            put(plain, length);
            ++arg;
            continue;
        }
        char directive[32];
        const auto directiveLength = std::size_t(conv - percent + 1);
        if (directiveLength >= sizeof directive)
            break;
        // Copied out to end it with a 0, so that snprintf sees this directive alone and not the
        // rest of the format.
        std::memcpy(directive, percent, directiveLength);
        directive[directiveLength] = 0;
        const Arg &a = m_kept.args[arg];
        char *out = text + n;
        const std::size_t left = sizeof text - std::size_t(n);
        int wrote = 0;
        // A variadic call passes no types, so each value must be cast to exactly what its
        // directive reads.
        switch (m_kept.kinds[arg]) {
        case Int:
            wrote = std::snprintf(out, left, directive, int(a.i));
            break;
        case Long:
            wrote = std::snprintf(out, left, directive, long(a.i));
            break;
        case LongLong:
            wrote = std::snprintf(out, left, directive, a.i);
            break;
        case UInt:
            wrote = std::snprintf(out, left, directive, unsigned(a.u));
            break;
        case ULong:
            wrote = std::snprintf(out, left, directive, static_cast<unsigned long>(a.u));
            break;
        case ULongLong:
            wrote = std::snprintf(out, left, directive, a.u);
            break;
        case Text:
            wrote = std::snprintf(out, left, directive, m_kept.chars + a.i);
            break;
        default:
            wrote = std::snprintf(out, left, directive, a.d);
            break;
        }
        // Capped because snprintf reports the wanted length. n leaves out the terminating 0, which
        // the next piece overwrites.
        n = std::min(n + wrote, kMaxText - 1);
        ++arg;
    }
    put(" at offset ", 11);
    char offset[24];
    put(offset, integerText(offset,
                            m_offset < 0 ? 0ull - static_cast<unsigned long long>(m_offset)
                                         : static_cast<unsigned long long>(m_offset),
                            m_offset < 0, 10, false, 0, false));
    // Taken by length, since put() adds no terminating 0. Latin-1 here matches the conversion in
    // at(), so both ways give the same text.
    m_text = QString::fromLatin1(text, n);
}

} // namespace protocol
