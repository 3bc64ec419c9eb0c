#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

// The answer of a remoting call as the caller gets it.
struct Response {
    QVariant body;
    int code = 0;
    bool success = false;
    int infoCode = 0;
    std::shared_ptr<Response> linkBody;
    QString message;
    int noticeType = 0;
    QVariant noticeBody;
    QVariantList sendParam;  // the call's parameters
    QVariantMap clientParam; // the call's local values
    QVariant other;

    Response() = default;
    explicit Response(QVariant body, int code = 0, bool success = false, int infoCode = 0,
                      std::shared_ptr<Response> linkBody = {}, QString message = {});

    // From the answer's fields "Body", "Code", "Success", "InfoCode", "LinkBody", "Message",
    // "NoticeType", "NoticeBody" and "Other".
    static Response fromAnswer(const QVariantMap &answer);
};
