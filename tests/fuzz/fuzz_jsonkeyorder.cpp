// The key order of JSON answers from hostile bytes. Whatever Qt's JSON reader accepts (within
// the nesting limit) the scanner reads too, and the keys it lists for the top object are the
// ones QJsonObject holds, each once.
#include "FuzzCommon.h"

#include "protocol/JsonKeyOrder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {
FUZZ_HARNESS int depthOf(const QJsonValue &value) {
    int deepest = 0;
    if (value.isArray())
        for (const QJsonValue &v : value.toArray())
            deepest = std::max(deepest, depthOf(v));
    else if (value.isObject())
        for (const QJsonValue &v : value.toObject())
            deepest = std::max(deepest, depthOf(v));
    else
        return 0;
    return deepest + 1;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto top = protocol::jsonKeyOrder(text, QString());
    protocol::jsonKeyOrder(text, QStringLiteral("/data/*/info"));
    FUZZ_CHECK(top.ok() == top.errorText().isEmpty());

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return 0;
    const QJsonValue value = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    if (depthOf(value) > protocol::kMaxDepth)
        return 0;
    FUZZ_CHECK(top.ok());
    if (doc.isObject()) {
        const QStringList keys = top->value(QString());
        FUZZ_CHECK(QSet<QString>(keys.begin(), keys.end()).size() == keys.size());
        QStringList sorted = keys;
        sorted.sort();
        FUZZ_CHECK(sorted == doc.object().keys());
    }
    return 0;
}
