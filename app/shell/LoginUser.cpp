/*
 * Converts login and class records between JSON and plain structs, reading fields through
 * JsonFields so that numbers sent as text also work.
 */
#include "LoginUser.h"

#include "JsonFields.h"

LoginUser LoginUser::fromJson(const QJsonObject &json) {
    LoginUser u;
    u.mid = JsonFields::integer(json, "mid");
    u.user = JsonFields::text(json, "user");
    u.realname = JsonFields::text(json, "realname");
    u.mobile = JsonFields::text(json, "mobile");
    u.sid = JsonFields::integer(json, "sid");
    u.cid = JsonFields::integer(json, "cid");
    u.school = JsonFields::text(json, "school");
    u.className = JsonFields::text(json, "class");
    // A missing rid reads as 0, which is not a teacher; both 1 and "1" are.
    u.rid = JsonFields::integer(json, "rid");
    u.raw = json;
    // The session token is a secret: the session keeps it apart from the record.
    u.raw.remove(QStringLiteral("token"));
    return u;
}

ClassRecord ClassRecord::fromJson(const QJsonObject &json) {
    // The values fill the struct by position, so their order must follow the member declarations.
    return {JsonFields::integer(json, "sid"), JsonFields::integer(json, "cid"),
            JsonFields::text(json, "title"), JsonFields::text(json, "stitle")};
}

// Writes the same four keys that fromJson reads, so a record survives the round trip.
QJsonObject ClassRecord::toJson() const {
    return {{QStringLiteral("sid"), sid},
            {QStringLiteral("cid"), cid},
            {QStringLiteral("title"), title},
            {QStringLiteral("stitle"), stitle}};
}
