/*
 * Reads status, msg and rows from the answer's JSON; a negative rows becomes 0.
 */
#include "ApiReply.h"

#include "shell/JsonFields.h"

bool ApiReply::ok() const {
    return JsonFields::integer(m_json, "status") == 1;
}

QString ApiReply::msg() const {
    return JsonFields::text(m_json, "msg");
}

int ApiReply::total() const {
    return qMax(0, JsonFields::integer(m_json, "rows"));
}
