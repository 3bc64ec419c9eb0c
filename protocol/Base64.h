#pragma once

#include <QByteArrayView>
#include <QVarLengthArray>

namespace protocol::base64 {

// Decodes standard Base64 into out, as QByteArray::fromBase64Encoding with
// AbortOnBase64DecodingErrors does: only the standard alphabet; "=" only as the last one or
// two characters of a text whose length is a multiple of 4; without padding a last group of
// 2 or 3 characters gives 1 or 2 bytes and a lone last character is dropped. Returns false on
// anything else. Table-driven, into storage the caller keeps: command lines are short and many.
template <qsizetype N> bool decode(QByteArrayView text, QVarLengthArray<char, N> &out);

namespace detail {
// out has room for text.size() / 4 * 3 + 3 bytes (a group writes a word).
bool decodeInto(QByteArrayView text, char *out, qsizetype &written);
} // namespace detail

template <qsizetype N> bool decode(QByteArrayView text, QVarLengthArray<char, N> &out) {
    out.resize(text.size() / 4 * 3 + 3);
    qsizetype written = 0;
    const bool ok = detail::decodeInto(text, out.data(), written);
    out.resize(ok ? written : 0);
    return ok;
}

} // namespace protocol::base64
