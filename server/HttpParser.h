#pragma once

#include "HttpMessage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <functional>

// Reads HTTP/1.x requests from the bytes of one connection, one after another: the request
// line, the headers and a body of Content-Length bytes. Everything it keeps is bounded: a
// head beyond maxHeadBytes and a body beyond what bodyLimit allows for that head are refused
// before they are read whole. Bodies in chunks are not taken.
//
//     HttpParser parser([](const HttpMessage &head) { return 1024 * 1024; });
//     parser.feed(socket->readAll());
//     while (parser.next() == HttpParser::Request) answer(parser.take());
class HttpParser {
public:
    struct Limits {
        qsizetype maxHeadBytes = 16 * 1024;
        int maxHeaders = 64;
    };
    // The largest body taken for a request with this head.
    using BodyLimit = std::function<qint64(const HttpMessage &head)>;
    static constexpr qint64 kDefaultBodyLimit = 1024 * 1024;

    enum Step {
        NeedMore, // nothing complete yet
        Request,  // take() the next request
        Refused,  // refusal() says the answer; nothing more can be read on this connection
    };

    explicit HttpParser(BodyLimit bodyLimit = {});
    HttpParser(BodyLimit bodyLimit, Limits limits);

    void feed(QByteArrayView bytes);
    Step next();
    // The request next() announced; the parser goes on with the bytes after it.
    HttpMessage take();

    // After Refused: the status to answer with (400, 413, 414, 431, 501 or 505), the head as
    // far as it was read, and for 413 the body bytes the client is still to send.
    int refusal() const { return m_refusal; }
    const HttpMessage &head() const { return m_message; }
    qint64 unreadBody() const { return m_unreadBody; }
    // Bytes fed and not yet taken.
    qsizetype buffered() const { return m_buffer.size() - m_pos; }

    // "/App//login%20x" as "/App/login x"; the path of an absolute target; "" for a target
    // that names no path ("*", "host:port").
    static QString pathOf(QByteArrayView target);

private:
    enum State { ReadingHead, ReadingBody, HaveRequest, Failed };

    Step refuse(int status);
    Step refuseLargeHead();
    // Parses the head lines; 0 when they are well formed, else the status to refuse with.
    int parseHead(QByteArrayView head);
    int parseRequestLine(QByteArrayView line);
    int parseHeader(QByteArrayView line);
    void compact();

    BodyLimit m_bodyLimit;
    Limits m_limits;
    QByteArray m_buffer;
    qsizetype m_pos = 0;  // first byte not yet taken
    qsizetype m_scan = 0; // where the search for the end of the head goes on
    int m_headLines = 0;  // lines of the head seen so far
    State m_state = ReadingHead;
    HttpMessage m_message;
    int m_refusal = 0;
    qint64 m_unreadBody = 0;
};
