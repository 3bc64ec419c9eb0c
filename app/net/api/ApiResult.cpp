/*
 * Interprets the envelope's status, msg and rows; a negative rows counts as 0.
 */
#include "ApiResult.h"

#include "shell/JsonFields.h"

bool ApiResult::ok() const {
    return JsonFields::integer(m_json, "status") == 1;
}

QString ApiResult::msg() const {
    return JsonFields::text(m_json, "msg");
}

int ApiResult::total() const {
    return qMax(0, JsonFields::integer(m_json, "rows"));
}
