#pragma once

#include "protocol/Limits.h"
#include "protocol/Result.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

namespace protocol {

// The order in which a JSON text lists the keys of some of its objects. QJsonObject sorts its
// keys, so where an answer's meaning lies in the order of an object's members (entries sent
// as an object instead of a list) that order has to be read from the text itself.
//
// pattern names the objects wanted as a JSON Pointer in which "*" stands for any one member
// name or list index: "/data/*/info" is the info object of every row of the data list. The
// answer maps each such object's own pointer ("/data/3/info", RFC 6901 escaping) to its keys
// in text order, a repeated key at its first place. Objects that are not at a matching place,
// and matching places that hold no object, are left out.
//
// The text is outside input: anything that is not JSON is an error (never a crash), nesting
// deeper than limits.maxDepth is an error, and nothing is kept for objects not asked for.
// Numbers and literals are skipped without being checked beyond their characters; strings
// keep what the JSON reader of Qt keeps (lone surrogates included), so the keys compare equal
// to QJsonObject's.
Result<QHash<QString, QStringList>> jsonKeyOrder(QByteArrayView text, const QString &pattern,
                                                 const DecodeLimits &limits = {});

} // namespace protocol
