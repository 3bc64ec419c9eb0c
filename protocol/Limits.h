#pragma once

#include <QtGlobal>

namespace protocol {

// Bounds for everything decoded from the network. The peer is not trusted: every length,
// count, index and depth is checked against these and against the bytes that remain.
inline constexpr qsizetype kMaxFrameBytes = 16 * 1024 * 1024;    // body of one server frame
inline constexpr qsizetype kMaxInflatedBytes = 16 * 1024 * 1024; // one inflated zlib blob
inline constexpr int kMaxDepth = 64;                             // nesting of AMF values

struct DecodeLimits {
    // Containers nested deeper than this are an error (the top value is depth 1), also when
    // a reference places a value so deep.
    int maxDepth = kMaxDepth;
    // References let a few bytes stand for a large tree (an object listed twice in each of
    // 30 nested levels is 2^30 objects once anyone walks it, e.g. to write JSON). The decoder
    // keeps a size estimate of the fully expanded value and fails above this many bytes.
    qsizetype maxExpandedBytes = 64 * 1024 * 1024;
};

} // namespace protocol
