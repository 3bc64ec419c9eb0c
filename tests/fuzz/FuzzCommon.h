#pragma once

#include "protocol/Amf3.h"

#include <cstdio>
#include <cstdlib>

// Fuzz runs re-encode what decodes, so they keep expanded values small.
inline constexpr protocol::DecodeLimits kFuzzLimits{protocol::kMaxDepth, 1 << 20};

// A property of the codec broke: stop with a finding.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);         \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// Whatever decodes must encode, and the encoding must decode again to the same bytes. The
// second decode has the normal limits: dictionary keys written out as JSON text may weigh
// more than the values they came from.
inline void checkReencodes(const QVariant &value) {
    const QByteArray once = protocol::amf3::encode(value);
    const auto again = protocol::amf3::decode(once);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(protocol::amf3::encode(*again) == once);
}
