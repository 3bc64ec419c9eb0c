#pragma once

#include "protocol/Amf3.h"
#include "protocol/Amf3KeyTextSize.h"
#include "protocol/Amf3VariantBuilder.h"

#include <QHash>

#include <cstdio>
#include <cstdlib>

// The harness's own code (packing inputs, cutting them into pieces, comparing results): left
// out of coverage, as Qt's inline code is (coverage-ignore.txt). Its branches tell the fuzzer
// nothing about the decoders, and its loops and comparisons called the hooks on every run.
// Not inlined, so that the attribute stays with the code.
#define FUZZ_HARNESS __attribute__((no_sanitize("coverage"), noinline))

// Fuzz runs build, re-encode and decode again every value a reference stands for, which costs
// a few heap blocks per node under the address sanitizer. A small cap keeps each run short;
// the cap's own checks are reached all the more, and larger values take the same paths.
inline constexpr protocol::DecodeLimits kFuzzLimits{protocol::kMaxDepth, 8 * 1024};

// A property of the codec broke: stop with a finding.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);         \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// Every run puts the bytes through the decoders; building and re-encoding the QVariant form
// (a few heap blocks per node, each costing the address sanitizer far more than the parse) is
// checked on one input in kDeepEvery, chosen by the bytes so that a finding reproduces.
inline constexpr unsigned kDeepEvery = 8;
FUZZ_HARNESS inline bool deepCheck(const uint8_t *data, size_t size) {
    // Qt's hash with a fixed seed: the same choice in every process, and not instrumented, so
    // it costs the run nothing next to a loop of traced comparisons.
    return qHashBits(data, size, 0) % kDeepEvery == 0;
}

// Of the deep runs, the share that also compares the JSON of container keys with what Qt's
// JSON classes make (which costs more than the rest of the deep run): again by the bytes.
inline constexpr unsigned kJsonEvery = 4;
FUZZ_HARNESS inline bool jsonCheck(const uint8_t *data, size_t size) {
    return qHashBits(data, size, 1) % kJsonEvery == 0;
}

// One document for every run, as a stream reader keeps one for its frames: decoding into a used
// document keeps the room earlier values took, so a run allocates only for what it adds.
inline protocol::Amf3Document &keptDocument() {
    static protocol::Amf3Document doc;
    return doc;
}

// The fuzzer's bytes without a copy.
inline QByteArray fuzzBytes(const uint8_t *data, size_t size) {
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Whatever decodes must encode, and the encoding must decode again to the same bytes. The
// second decode has the normal limits: dictionary keys written out as JSON text may weigh
// more than the values they came from.
FUZZ_HARNESS inline void checkReencodes(const QVariant &value) {
    const QByteArray once = protocol::amf3::encode(value);
    const auto again = protocol::amf3::decode(once);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(protocol::amf3::encode(*again) == once);
}

// Reads a decoded document through every accessor of Amf3Value, as a handler would, and checks
// them against the QVariant form. References make the document a graph: budget counts visits.
FUZZ_HARNESS inline void walkValue(const protocol::Amf3Value &v, const QVariant &expected,
                                   int &budget) {
    if (--budget < 0)
        return;
    FUZZ_CHECK(v.isValid());
    FUZZ_CHECK(v.isMap() == (expected.typeId() == QMetaType::QVariantMap));
    FUZZ_CHECK(v.isList() == (expected.typeId() == QMetaType::QVariantList));
    FUZZ_CHECK(v.isUndefined() == protocol::amf3::isUndefined(expected));
    FUZZ_CHECK(v.isNull() == protocol::amf3::isNull(expected));
    if (v.isString())
        FUZZ_CHECK(v.toString() == expected.toString());
    if (v.kind() == protocol::amf3::Integer)
        FUZZ_CHECK(v.toInt() == expected.toInt());
    (void)v.toDouble();
    (void)v.toByteArray();
    (void)v.toDateTime();
    const QVariantMap map = v.isMap() ? expected.toMap() : QVariantMap();
    QHash<QString, qsizetype> last; // the map keeps the last member of a name
    for (qsizetype i = 0; i < v.memberCount(); ++i) {
        const QString key = v.keyAt(i);
        FUZZ_CHECK(map.contains(key));
        last.insert(key, i);
        (void)v.value(QByteArrayView(key.toUtf8()));
    }
    if (v.kind() == protocol::amf3::Object) {
        for (auto it = last.cbegin(); it != last.cend() && budget > 0; ++it)
            walkValue(v.memberAt(*it), map.value(it.key()), budget);
    }
    if (v.kind() == protocol::amf3::Array || v.kind() == protocol::amf3::VectorObject) {
        const QVariantList list = v.isList() ? expected.toList() : QVariantList();
        for (qsizetype i = 0; i < v.size() && budget > 0; ++i)
            walkValue(v.at(i), v.isList() ? list[i] : map.value(QString::number(i)), budget);
    }
}

// The reader counts every dictionary key's text towards the expanded size by an estimate that
// must never fall below the text the QVariant form makes. Keys that are containers are written
// as JSON without Qt's classes: with compareJson, the text must be what Qt's make of the value.
FUZZ_HARNESS inline void checkKeyTextSizes(const protocol::Amf3Document &doc, bool compareJson) {
    protocol::Amf3KeyTextSize sizes(doc);
    protocol::Amf3VariantBuilder texts(doc);
    for (std::size_t i = 0; i < doc.nodeCount(); ++i) {
        const protocol::Amf3Document::Node &n = doc.node(quint32(i));
        if (n.kind != protocol::amf3::Dictionary)
            continue;
        for (quint32 m = 0; m < n.count; ++m) {
            const quint32 key = doc.member(n.first + m).key;
            const QString text = texts.keyTextOf(key);
            FUZZ_CHECK(sizes.of(key) >= text.size());
            if (!compareJson)
                continue;
            const QVariant value = texts.build(key);
            const auto type = value.typeId();
            if (type == QMetaType::QVariantMap || type == QMetaType::QVariantList)
                FUZZ_CHECK(text == protocol::Amf3VariantBuilder::qtKeyText(value));
        }
    }
}
