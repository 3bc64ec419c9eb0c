/*
 * Splits a form into named fields and hands them out checked. parseForm() cuts the raw bytes at
 * "&" and "=" before decoding, so an escaped %26 or %3D stays part of its value. The readers of
 * texts and numbers start from rawText() and throw ApiError for a value that breaks their rule;
 * page() and pageSize() then clamp the number instead of refusing it.
 */
#include "ApiRequest.h"

#include "ApiError.h"

#include "protocol/HexDigit.h"

#include <QVarLengthArray>

namespace {

// A character that is no hex digit counts as itself, as QByteArray::fromPercentEncoding takes it.
int escapeDigit(int c) {
    const int digit = protocol::hexDigit(char(c));
    return digit < 0 ? c : digit;
}

// One name or value of a form: "+" is a space, then %XX escapes, then UTF-8, with the same
// result as QUrl::fromPercentEncoding after replacing "+". Plain texts are read without a copy,
// the others are decoded in one pass.
QString formText(QByteArrayView piece) {
    if (!piece.contains('%') && !piece.contains('+'))
        return QString::fromUtf8(piece);
    // Digits of an escape are read through this too, so a "+" counts as a space even there.
    const auto at = [&](qsizetype i) { return piece[i] == '+' ? ' ' : uchar(piece[i]); };
    QVarLengthArray<char, 256> bytes;
    for (qsizetype i = 0; i < piece.size(); ++i) {
        // An escape needs two bytes after the "%": in "5%4" the "%" stays as it is. "%41" gives 4
        // << 4 | 1 = 65, an "A".
        if (piece[i] == '%' && i + 2 < piece.size()) {
            bytes.append(char((escapeDigit(at(i + 1)) << 4) | escapeDigit(at(i + 2))));
            i += 2;
        } else {
            bytes.append(char(at(i)));
        }
    }
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

} // namespace

QHash<QString, QString> ApiRequest::parseForm(QByteArrayView form) {
    QHash<QString, QString> fields;
    if (form.isEmpty())
        return fields;
    fields.reserve(qMin<qsizetype>(form.count('&') + 1, kMaxFields));
    // With "a=1&" the last round starts at the size, finds an empty pair and sets at past the end,
    // which stops the loop.
    for (qsizetype at = 0; at <= form.size();) {
        qsizetype end = form.indexOf('&', at);
        if (end < 0)
            end = form.size();
        const QByteArrayView pair = form.sliced(at, end - at);
        at = end + 1;
        if (pair.isEmpty())
            continue;
        if (fields.size() >= kMaxFields)
            break;
        // The first "=" splits, so "a=b=c" is the field a with "b=c"; a name without "=" is kept
        // with a null text.
        const qsizetype eq = pair.indexOf('=');
        const QString key = formText(eq < 0 ? pair : pair.first(eq));
        if (!fields.contains(key))
            fields.insert(key, eq < 0 ? QString() : formText(pair.sliced(eq + 1)));
    }
    return fields;
}

QString ApiRequest::text(const QString &name, int maxChars, const QString &what) const {
    QString value = rawText(name);
    if (value.size() <= maxChars)
        return value;
    if (what.isEmpty())
        throw ApiError(QStringLiteral("参数%1过长").arg(name.left(20)));
    throw ApiError(QStringLiteral("%1不能超过%2个字").arg(what).arg(maxChars));
}

QString ApiRequest::requireText(const QString &name, const QString &what, int maxChars) const {
    // Trimmed before both checks, so blanks alone count as empty and surrounding ones do not use
    // up the cap.
    const QString value = rawText(name).trimmed();
    if (value.isEmpty())
        throw ApiError(QStringLiteral("请填写%1").arg(what));
    if (value.size() > maxChars)
        throw ApiError(QStringLiteral("%1不能超过%2个字").arg(what).arg(maxChars));
    return value;
}

static bool parseInt(const QString &text, qint64 *out) {
    const QString t = text.trimmed();
    // 18 characters cannot overflow a qint64, whose largest value has 19 digits.
    if (t.isEmpty() || t.size() > 18)
        return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (!t[i].isDigit() && !(i == 0 && t[i] == QLatin1Char('-') && t.size() > 1))
            return false;
    }
    bool ok = false;
    *out = t.toLongLong(&ok);
    return ok;
}

qint64 ApiRequest::requireInt(const QString &name) const {
    qint64 value = 0;
    if (!has(name))
        throw ApiError(QStringLiteral("缺少参数%1").arg(name));
    if (!parseInt(rawText(name), &value))
        throw ApiError(QStringLiteral("参数%1不是有效的数字").arg(name));
    return value;
}

qint64 ApiRequest::intOr(const QString &name, qint64 fallback) const {
    // A blank field counts as absent, but one that holds something other than a number still
    // throws.
    if (!has(name) || rawText(name).trimmed().isEmpty())
        return fallback;
    return requireInt(name);
}

int ApiRequest::page() const {
    const qint64 p = intOr(QStringLiteral("p"), 1);
    // Clamped before narrowing to int: -3 gives 1 and 5000000000 gives 1000000.
    return int(qBound<qint64>(qint64(1), p, 1000000LL));
}

int ApiRequest::pageSize() const {
    const qint64 rows = intOr(QStringLiteral("rows"), 10);
    return int(qBound<qint64>(qint64(1), rows, 100LL));
}
