#pragma once

#include "protocol/Amf3Document.h"
#include "protocol/Limits.h"
#include "protocol/Result.h"
#include "protocol/WireReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace protocol {

// One value decoded by Reader (Amf0Reader or Amf3Reader) into a document that keeps the bytes:
// the same start, bounds and "bytes after the value" rule for both encodings.
struct AmfDocumentDecode {
    // Into doc (cleared first); with offset and length the value is read from that part of data
    // alone. With whole, nothing may follow it. On failure doc has no root and error says why.
    template <class Reader>
    static bool into(Amf3Document &doc, QByteArray data, bool whole, const DecodeLimits &limits,
                     ErrorText &error, const char *encoding, qsizetype offset = 0,
                     qsizetype length = -1) {
        doc.start(std::move(data));
        const QByteArrayView input =
            QByteArrayView(doc.m_owned)
                .sliced(offset, length < 0 ? doc.m_owned.size() - offset : length);
        Reader reader(doc, input, limits);
        quint32 root;
        if (!reader.read(root)) {
            error = reader.takeErrorText();
            doc.m_root = Amf3Document::kNoRoot;
            return false;
        }
        if (whole && !reader.atEnd()) {
            error = ErrorText::atf(encoding, reader.position(), "%lld bytes after the value",
                                   qlonglong(input.size() - reader.position()));
            doc.m_root = Amf3Document::kNoRoot;
            return false;
        }
        return true;
    }

    template <class Reader>
    static Result<Amf3Document> document(QByteArray data, bool whole, const DecodeLimits &limits,
                                         const char *encoding) {
        Result<Amf3Document> result{Amf3Document()};
        ErrorText error;
        if (!into<Reader>(*result, std::move(data), whole, limits, error, encoding))
            return Result<Amf3Document>::failure(error);
        return result;
    }
};

} // namespace protocol
