/*
 * Finds out who is calling, translates picture addresses and reads members and pages of rows for
 * the action handlers. callerFor turns a token into a member id through m_sessions, and readCaller
 * builds the caller from the member's row, with classesOf supplying the classes. On SQLite the
 * result stays in m_callers, which counts as current only while m_callersAt equals the sum of the
 * table change counts. The address methods depend on m_baseUrl, so it has to be set before they
 * can recognise or complete the site's own addresses.
 */
#include "ApiContext.h"

#include "ApiError.h"
#include "ApiReply.h"
#include "ApiRequest.h"

#include <QDateTime>
#include <QUrl>

QString ApiContext::publicUrl(const QString &stored) const {
    if (stored.startsWith(QLatin1Char('/')))
        return m_baseUrl + stored;
    return stored;
}

QString ApiContext::storedUrl(const QString &given) const {
    const QString url = given.trimmed();
    // The added slash stops a base ending in ":1808" from matching an address at ":18080". The
    // base itself has no trailing slash, so the path that remains starts with one. With an empty
    // base the prefix would be just "/", and "//host/a" would be returned here instead of reaching
    // the checks below.
    if (!m_baseUrl.isEmpty() && url.startsWith(m_baseUrl + QLatin1Char('/')))
        return url.mid(m_baseUrl.size());
    const QUrl parsed(url, QUrl::StrictMode);
    // "//host/a" names another host, so it does not count as a path; having no scheme, it is
    // refused below.
    if (url.startsWith(QLatin1Char('/')) && !url.startsWith(QLatin1String("//")))
        return url;
    if (!parsed.isValid() ||
        (parsed.scheme() != QLatin1String("http") && parsed.scheme() != QLatin1String("https")) ||
        parsed.host().isEmpty())
        throw ApiError(QStringLiteral("图片地址无效"));
    return url;
}

Database::Row ApiContext::member(qint64 mid) const {
    const auto row = m_db.selectOne(QStringLiteral("SELECT * FROM members WHERE id = ?"), {mid});
    if (!row)
        throw ApiError(QStringLiteral("用户不存在"));
    return *row;
}

std::optional<Database::Row> ApiContext::memberByMobile(const QString &mobile) const {
    // A blank number would otherwise match the members stored with an empty one.
    if (mobile.trimmed().isEmpty())
        return std::nullopt;
    return m_db.selectOne(QStringLiteral("SELECT * FROM members WHERE mobile = ? ORDER BY id"),
                          {mobile.trimmed()});
}

namespace {
// Callers kept at most; beyond it the memory starts again.
constexpr qsizetype kMaxCallers = 10000;
} // namespace

quint64 ApiContext::callerTablesChanged() const {
    // The counts only grow, so a write to any one of the three tables changes the sum.
    return m_db.changeCount(QStringLiteral("members")) +
           m_db.changeCount(QStringLiteral("pupils")) + m_db.changeCount(QStringLiteral("classes"));
}

std::optional<ApiCaller> ApiContext::callerFor(const QString &token) {
    const std::optional<qint64> mid = m_sessions.memberOf(token);
    if (!mid)
        return std::nullopt;
    // Other nodes on a shared PostgreSQL change members too: there they are read each time.
    if (m_db.isPostgres()) {
        ApiCaller caller = readCaller(*mid);
        // A session can name a member whose row is missing; mid 0 marks that case.
        if (caller.mid == 0)
            return std::nullopt;
        caller.token = token;
        return caller;
    }
    // The count is noted before any member is read, so a write that arrives during the reading
    // shows as a change on the next call. A full memory is emptied as a whole, even if the wanted
    // member is in it.
    if (callerTablesChanged() != m_callersAt || m_callers.size() >= kMaxCallers) {
        m_callers.clear();
        m_callersAt = callerTablesChanged();
    }
    auto it = m_callers.find(*mid);
    // A missing member is stored too, which saves the query when the same session asks again.
    if (it == m_callers.end())
        it = m_callers.insert(*mid, readCaller(*mid));
    if (it->mid == 0)
        return std::nullopt;
    // The token goes into a copy, because the kept entry belongs to the member and not to one
    // session.
    ApiCaller caller = *it;
    caller.token = token;
    return caller;
}

ApiCaller ApiContext::readCaller(qint64 mid) const {
    ApiCaller caller;
    const auto row = m_db.selectOne(QStringLiteral("SELECT * FROM members WHERE id = ?"), {mid});
    if (!row)
        return caller;
    caller.mid = mid;
    caller.account = row->value(QStringLiteral("username")).toString();
    caller.realname = row->value(QStringLiteral("realname")).toString();
    caller.mobile = row->value(QStringLiteral("mobile")).toString();
    caller.rid = row->value(QStringLiteral("rid")).toInt();
    caller.sid = row->value(QStringLiteral("sid")).toLongLong();
    caller.cid = row->value(QStringLiteral("cid")).toLongLong();
    caller.classes = classesOf(*row);
    // The member's own school comes first and each further school is added once: own school 3 with
    // classes in schools 3 and 5 gives {3, 5}.
    caller.schools.append(caller.sid);
    for (const qint64 cid : std::as_const(caller.classes)) {
        const QVariant sid =
            m_db.scalar(QStringLiteral("SELECT sid FROM classes WHERE id = ?"), {cid});
        if (sid.isValid() && !caller.schools.contains(sid.toLongLong()))
            caller.schools.append(sid.toLongLong());
    }
    return caller;
}

QList<qint64> ApiContext::classesOf(const Database::Row &member) const {
    QList<qint64> out;
    // A teacher gets exactly one entry. For anyone else the mobile number is the link to the
    // pupils, and DISTINCT keeps two children in one class from listing it twice.
    if (member.value(QStringLiteral("rid")).toInt() == 1) {
        out.append(member.value(QStringLiteral("cid")).toLongLong());
        return out;
    }
    const QString mobile = member.value(QStringLiteral("mobile")).toString();
    const auto rows = m_db.select(
        QStringLiteral("SELECT DISTINCT cid FROM pupils WHERE mobile1 = ? OR mobile2 = ?"
                       " OR mobile3 = ? ORDER BY cid"),
        {mobile, mobile, mobile});
    for (const auto &r : rows)
        out.append(r.value(QStringLiteral("cid")).toLongLong());
    return out;
}

QJsonObject ApiContext::page(const QString &columns, const QString &from, const QString &order,
                             const QVariantList &binds, const ApiRequest &request,
                             const std::function<void(QJsonObject &)> &adjust) const {
    // from is used in both queries and must therefore carry the WHERE part that binds belongs to;
    // order goes only into the second. All three texts are joined into the SQL as they are, so
    // values have to come through binds.
    const qint64 total = m_db.scalar(QStringLiteral("SELECT COUNT(*) ") + from, binds).toLongLong();
    QVariantList pageBinds = binds;
    // The order matches the LIMIT and OFFSET placeholders. Page 3 with 20 rows a page binds 20 and
    // 40; the cast makes the product 64 bits wide.
    pageBinds << request.pageSize() << qint64(request.page() - 1) * request.pageSize();
    const QVector<QJsonObject> rows =
        m_db.selectObjects(QStringLiteral("SELECT ") + columns + QLatin1Char(' ') + from +
                               QLatin1Char(' ') + order + QStringLiteral(" LIMIT ? OFFSET ?"),
                           pageBinds);
    QJsonArray data;
    for (QJsonObject item : rows) {
        if (adjust)
            adjust(item);
        data.append(item);
    }
    return ApiReply::page(data, total);
}

qint64 ApiContext::now() {
    return QDateTime::currentSecsSinceEpoch();
}

QJsonObject ApiContext::toJson(const Database::Row &row) {
    // The row's keys come sorted, so that each insert appends; fromVariantMap would go through
    // a CBOR map first and costs several times as much.
    QJsonObject out;
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        out.insert(it.key(), QJsonValue::fromVariant(it.value()));
    return out;
}
