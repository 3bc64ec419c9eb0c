/*
 * Decides from the caller attached to the request, and from the pupils table where a pupil is
 * concerned, whether an action may go on. requirePupil combines the others: it finds the pupil's
 * class, then asks for that class from a teacher or for a matching number from a parent.
 */
#include "AccessRules.h"

#include "ApiContext.h"
#include "ApiError.h"
#include "ApiRequest.h"

qint64 AccessRules::self(const ApiRequest &req, const QString &field) {
    const qint64 mid = req.caller().mid;
    // A missing or blank field stands for the caller.
    if (req.has(field) && !req.rawText(field).trimmed().isEmpty() && req.requireInt(field) != mid)
        throw ApiError(kNotYours);
    return mid;
}

void AccessRules::requireClass(const ApiRequest &req, qint64 cid) {
    if (!req.caller().inClass(cid))
        throw ApiError(kNotYourClass);
}

void AccessRules::requireSchool(const ApiRequest &req, qint64 sid) {
    if (!req.caller().inSchool(sid))
        throw ApiError(kNotYourSchool);
}

qint64 AccessRules::classOfPupil(ApiContext &ctx, qint64 pupil) {
    const auto row =
        ctx.db().selectOne(QStringLiteral("SELECT cid FROM pupils WHERE id = ?"), {pupil});
    if (!row)
        throw ApiError(QStringLiteral("学生不存在"));
    return row->value(QStringLiteral("cid")).toLongLong();
}

bool AccessRules::isParentOf(ApiContext &ctx, const ApiRequest &req, qint64 pupil) {
    const QString mobile = req.caller().mobile;
    // An empty number would otherwise match pupils with an unfilled mobile2 or mobile3.
    if (mobile.isEmpty())
        return false;
    return ctx.db()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM pupils WHERE id = ? AND ? IN"
                                      " (mobile1, mobile2, mobile3)"),
                       {pupil, mobile})
               .toInt() > 0;
}

void AccessRules::requirePupil(ApiContext &ctx, const ApiRequest &req, qint64 pupil) {
    // Looked up for parents too, so an unknown pupil is reported as such to either role.
    const qint64 cid = classOfPupil(ctx, pupil);
    if (req.caller().isTeacher()) {
        requireClass(req, cid);
        return;
    }
    if (!isParentOf(ctx, req, pupil))
        throw ApiError(kNotYourChild);
}
