#pragma once

#include "HttpAnswer.h"
#include "HttpMessage.h"

// What answers the requests that the HTTP connections read.
class HttpService {
public:
    virtual ~HttpService() = default;

    // The largest body taken for a request with this head; a longer one is refused unread.
    virtual qint64 bodyLimit(const HttpMessage &head) const = 0;
    virtual HttpAnswer answer(const HttpMessage &request) = 0;
    // The answer to a request that could not be read (status 400, 413, 414, 431, 501, 505);
    // head holds what of it was read.
    virtual HttpAnswer refuse(int status, const HttpMessage &head) = 0;
};
