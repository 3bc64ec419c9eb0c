/*
 * Turns the gateway's answer map into a Response; absent fields become 0, false or empty.
 * sendParam and clientParam stay empty here for the caller to fill.
 */
#include "Response.h"

Response::Response(QVariant body, int code, bool success, int infoCode,
                   std::shared_ptr<Response> linkBody, QString message)
    : body(std::move(body)), code(code), success(success), infoCode(infoCode),
      linkBody(std::move(linkBody)), message(std::move(message)) {}

Response Response::fromAnswer(const QVariantMap &answer) {
    Response r;
    r.body = answer.value(QStringLiteral("Body"));
    r.code = answer.value(QStringLiteral("Code")).toInt();
    r.success = answer.value(QStringLiteral("Success")).toBool();
    r.infoCode = answer.value(QStringLiteral("InfoCode")).toInt();
    const QVariant link = answer.value(QStringLiteral("LinkBody"));
    // A linked answer has the same fields, so it is read by recursion, which ends at the first
    // level whose LinkBody is not a map; linkBody is null there.
    if (link.metaType().id() == QMetaType::QVariantMap)
        r.linkBody = std::make_shared<Response>(fromAnswer(link.toMap()));
    r.message = answer.value(QStringLiteral("Message")).toString();
    r.noticeType = answer.value(QStringLiteral("NoticeType")).toInt();
    r.noticeBody = answer.value(QStringLiteral("NoticeBody"));
    r.other = answer.value(QStringLiteral("Other"));
    return r;
}
