/*
 * Holds the login state and announces changes to it. The compound operations block the single
 * setters' signals and emit changed once at the end, so listeners never see a half-updated
 * session. Token changes alone do not emit changed.
 */
#include "Session.h"

#include "AppContext.h"
#include "DataManager.h"

Session &Session::current() {
    return AppContext::get<Session>();
}

void Session::setLoginUser(const LoginUser &user) {
    m_user = user;
    m_userMap = user.raw.toVariantMap();
    emit changed();
}

void Session::setTeacher(bool teacher) {
    if (m_teacher == teacher)
        return;
    m_teacher = teacher;
    emit changed();
}

void Session::setSelectedSchool(int sid) {
    if (m_school == sid)
        return;
    m_school = sid;
    emit changed();
}

void Session::setSelectedClass(int cid) {
    if (m_class == cid)
        return;
    m_class = cid;
    emit changed();
}

void Session::setToken(const QString &token) {
    m_token = token;
}

void Session::applyLogin(const LoginUser &user, const QString &token) {
    {
        const QSignalBlocker quiet(this); // one announcement for the whole login
        setLoginUser(user);
        setTeacher(user.isTeacher());
        setSelectedSchool(user.sid);
        setSelectedClass(user.cid);
        m_token = token;
    }
    // Runs once the new user is in place and before the announcement, so listeners are called
    // after the load.
    DataManager::loadChatData();
    emit changed();
}

void Session::selectClass(const ClassRecord &record) {
    {
        const QSignalBlocker quiet(this);
        setSelectedSchool(record.sid);
        setSelectedClass(record.cid);
    }
    // The blocker must be gone by now, or this signal would be swallowed too. It is sent even when
    // the selection stayed the same.
    emit changed();
}

void Session::clearSelection() {
    selectClass({});
}

void Session::endSession() {
    m_token.clear();
}

void Session::expire(const QString &token) {
    // A late answer to a request of an earlier session ends nothing now.
    if (m_token.isEmpty() || token != m_token)
        return;
    // Clearing before the signal makes a second answer with the same token stop at the check
    // above, so one session expires once.
    m_token.clear();
    emit expired();
}
