// The chat server's handling of a client's commands, from hostile bytes to the typed request
// that routing and storage act on. Even first byte: the rest is the AMF3 parameter list of one
// command. Odd: the rest is a raw stream of command lines, read as a connection's bytes are.
#include "FuzzCommon.h"

#include "protocol/ChatRequest.h"
#include "protocol/CommandLineReader.h"

namespace {

constexpr qsizetype kMaxContent = 4096;

void handle(const QVariantList &params) {
    const auto request = protocol::ChatRequest::fromParams(params, kMaxContent);
    FUZZ_CHECK(request.ok() == request.errorText().isEmpty());
    if (!request.ok())
        return;
    // What passed is what a client would send for it, and reads back the same.
    const QVariantList again = request->toParams();
    const auto reread = protocol::ChatRequest::fromParams(again, kMaxContent);
    FUZZ_CHECK(reread.ok());
    FUZZ_CHECK(reread->toParams() == again);
    switch (request->command) {
    case protocol::chat::CommandLogIn:
        FUZZ_CHECK(!request->account.isEmpty());
        break;
    case protocol::chat::CommandMessage:
        FUZZ_CHECK(request->type >= 1 && request->type <= 4);
        FUZZ_CHECK(request->content.size() <= kMaxContent);
        FUZZ_CHECK(request->guid.size() <= protocol::ChatRequest::kMaxGuidChars);
        break;
    case protocol::chat::CommandAcknowledge:
        FUZZ_CHECK(request->msgIds.size() == params.size() - 1);
        for (qint64 id : request->msgIds)
            FUZZ_CHECK(id > 0);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const QByteArrayView rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    if (data[0] & 1) {
        protocol::CommandLineReader reader(8192, kFuzzLimits);
        // A named const list: a loop over the temporary would detach it, and an empty list
        // then takes a heap block.
        const auto events = reader.feed(rest);
        for (const auto &event : events)
            if (event.ok)
                handle(event.command.params);
        return 0;
    }
    const auto decoded = protocol::amf3::decode(rest, kFuzzLimits);
    if (decoded.ok() && decoded->metaType().id() == QMetaType::QVariantList)
        handle(decoded->toList());
    return 0;
}
