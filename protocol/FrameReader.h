#pragma once

#include "protocol/Amf3Document.h"
#include "protocol/ErrorText.h"
#include "protocol/Limits.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVariant>

namespace protocol {

// Server-to-client chat frames: a big-endian signed 32-bit body length, then that
// many bytes of body holding one AMF3 value (bytes after the value are ignored).
//
// feed() runs this loop over the buffered bytes:
//   1. no length pending and more than 4 bytes buffered: take the length, mark it pending;
//   2. length pending and that many bytes buffered: take the body, decode it, and report
//      Received, or DecodeError when it does not decode (its bytes are consumed either way,
//      reading goes on with the next frame);
//   3. repeat while a step took bytes, else wait for the next feed().
// So 1 to 4 bytes of a next frame, or an incomplete body, just wait.
// A length below 0 or above maxFrameBytes leaves no way to find the next frame: it is
// reported as a DecodeError with fatal set, the reader stops (failed()) and ignores all
// further data; the socket layer closes the connection then.
class FrameReader {
public:
    struct Event {
        // Not zero-filled first, as a defaulted constructor would be for Event(): the
        // document's inline room is large and the reader overwrites what it uses.
        Event() {}
        enum Kind { Received, DecodeError };
        Kind kind = Received;
        // Received: the decoded body in the flat form, read in place (document.root()). It
        // shares the reader's buffer of the feed it came in: keeping it costs no copy.
        Amf3Document document;
        // DecodeError: what was wrong, for the debug output; its text is written when read
        // (most hostile frames fail, and nobody reads most of their errors).
        ErrorText error;
        bool fatal = false;

        // Received: the body as QVariant (Amf3Decoder's mapping), built on each call.
        QVariant value() const { return document.toVariant(); }
    };

    explicit FrameReader(qsizetype maxFrameBytes = kMaxFrameBytes, DecodeLimits limits = {});

    QList<Event> feed(QByteArrayView data);

    bool failed() const { return m_failed; }
    bool lengthPending() const { return m_lengthPending; }
    qint32 frameLength() const { return m_frameLength; }
    qsizetype bufferedBytes() const { return m_buffer.size() - m_start; }
    void reset();

private:
    QList<Event> takeFrames();
    // The events takeFrames will report, without decoding anything.
    qsizetype countEvents() const;

    qsizetype m_maxFrameBytes;
    DecodeLimits m_limits;
    QByteArray m_buffer;
    qsizetype m_start = 0;
    qint32 m_frameLength = 0;
    bool m_lengthPending = false;
    bool m_failed = false;
};

// One frame: 4-byte big-endian length and the AMF3 encoding of value (fresh tables).
// The frame of {ActionCode: actionCode, Body: texts}, as encodeFrame writes it, without
// building the map: the chat server answers every sender so. Texts go inline (a text given
// twice is not written as a reference), which every AMF3 reader takes.
QByteArray encodeActionFrame(int actionCode, const QStringList &texts);
QByteArray encodeFrame(const QVariant &value);
// Frame around an already encoded body.
QByteArray encodeFrameBody(QByteArrayView body);

} // namespace protocol
