#pragma once

#include <QString>

class ApiContext;
class ApiRequest;

// Who may read and change what, for the action handlers. Each check throws ApiError with the
// message the user reads when the caller may not.
//   - A member acts for no other member: a request's mid (where it names the caller) must be
//     the caller's own.
//   - Teachers work in their own class; parents in their children's classes, and with what
//     concerns their own children.
class AccessRules {
public:
    static inline const QString kSessionEnded = QStringLiteral("请重新登录");
    static inline const QString kTeachersOnly = QStringLiteral("只有老师可以进行此操作");
    static inline const QString kNotYours = QStringLiteral("不能查看或修改其他用户的信息");
    static inline const QString kNotYourClass = QStringLiteral("没有权限访问该班级的信息");
    static inline const QString kNotYourSchool = QStringLiteral("没有权限访问该学校的信息");
    static inline const QString kNotYourChild = QStringLiteral("只能查看或办理自己孩子的事项");

    // The caller's member id; throws when the field is given and names someone else.
    static qint64 self(const ApiRequest &req, const QString &field = QStringLiteral("mid"));
    static void requireClass(const ApiRequest &req, qint64 cid);
    static void requireSchool(const ApiRequest &req, qint64 sid);
    // The class of a pupil, or throws ApiError("学生不存在").
    static qint64 classOfPupil(ApiContext &ctx, qint64 pupil);
    static bool isParentOf(ApiContext &ctx, const ApiRequest &req, qint64 pupil);
    // A teacher of the pupil's class or a parent of the pupil.
    static void requirePupil(ApiContext &ctx, const ApiRequest &req, qint64 pupil);
};
