/*
 * Answers the requests for pushed items, the lesson table of a day and a school's recipes. The SQL
 * here only reads. Push items and recipes are checked against the caller's school, while the
 * lesson table is found through the caller's own member row. The rows are then reshaped into the
 * JSON the client expects, for the lesson table a list whose positions carry the meaning.
 */
#include "DailyActions.h"

#include "AccessRules.h"
#include "ApiContext.h"
#include "ApiDispatcher.h"
#include "ApiError.h"
#include "ApiReply.h"
#include "ServerDates.h"

namespace {

// Positions of the lesson table's entries: 0 the theme, 1 to 30 the time slots, then the
// day's goals and the points for setting up the room.
constexpr int kSlotCount = 30;
// Must stay right after the last slot (30 + 1), or a slot would overwrite the goals.
constexpr int kGoalsPosition = 31;
// The highest position: getMysub makes its list this long, 33 entries from 0 to 32.
constexpr int kSetupPosition = 32;

QJsonObject getPushList(ApiContext &ctx, const ApiRequest &req) {
    const qint64 sid = req.requireInt(QStringLiteral("sid"));
    const qint64 cid = req.intOr(QStringLiteral("cid"), 0);
    AccessRules::requireSchool(req, sid);
    // Without a class only what reaches the whole school.
    if (cid != 0)
        AccessRules::requireClass(req, cid);
    // An item with cid 0 is for the whole school. When the request gives no class, both conditions
    // ask for cid 0, so class items stay out. Only the newest 100 are sent.
    const auto rows = ctx.db().select(
        QStringLiteral("SELECT id, type, ref_id, title, dateline FROM push_items WHERE sid = ?"
                       " AND (cid = 0 OR cid = ?) ORDER BY dateline DESC, id DESC LIMIT 100"),
        {sid, cid});
    QJsonArray data;
    for (const auto &r : rows) {
        // An article item opens by its own id, a notice item by the notice it points to.
        const bool article = r.value(QStringLiteral("type")).toString() == QLatin1String("artic");
        const qint64 ref = r.value(QStringLiteral("ref_id")).toLongLong();
        // An article item with id 40 and ref_id 7 goes out as id 7, pid 0; a notice item with id
        // 41 and ref_id 9 as id 41, pid 9.
        data.append(QJsonObject{
            {QStringLiteral("type"), r.value(QStringLiteral("type")).toString()},
            {QStringLiteral("title"), r.value(QStringLiteral("title")).toString()},
            {QStringLiteral("dateline"), r.value(QStringLiteral("dateline")).toLongLong()},
            {QStringLiteral("id"), article ? ref : r.value(QStringLiteral("id")).toLongLong()},
            {QStringLiteral("pid"), article ? 0 : ref},
        });
    }
    return ApiReply::ok(data);
}

// Without a title the description is dropped too and the entry is an empty array.
QJsonArray pair(const QString &title, const QString &desc) {
    if (title.isEmpty())
        return {};
    return QJsonArray{title, desc};
}

QJsonObject getMysub(ApiContext &ctx, const ApiRequest &req) {
    const Database::Row m = ctx.member(AccessRules::self(req));
    // Only the weekday of the date counts (1 is Monday, 7 Sunday), so a table serves every week
    // alike.
    const QDate day = ServerDates::dateOf(req.requireInt(QStringLiteral("day")));
    // Filled with empty strings first, because the assignments below need an entry to exist at
    // their index. A class without a table for the day gets this list as it is, with no labels.
    QJsonArray less;
    for (int i = 0; i <= kSetupPosition; ++i)
        less.append(QString());
    QJsonArray time;
    const auto table = ctx.db().selectOne(
        QStringLiteral("SELECT * FROM lesson_tables WHERE cid = ? AND weekday = ?"),
        {m.value(QStringLiteral("cid")), day.dayOfWeek()});
    if (table) {
        const auto text = [&](const char *name) {
            return table->value(QString::fromLatin1(name)).toString();
        };
        less[0] = pair(text("theme"), text("theme_desc"));
        less[kGoalsPosition] = pair(text("goals"), text("goals_desc"));
        less[kSetupPosition] = pair(text("setup"), text("setup_desc"));
        const auto slotRows = ctx.db().select(
            QStringLiteral("SELECT s.position, s.label, s.lesson_id, s.title, s.description,"
                           " l.title AS lesson_title FROM lesson_slots s LEFT JOIN lessons l ON"
                           " l.id = s.lesson_id WHERE s.table_id = ? AND s.position BETWEEN 1"
                           " AND ? ORDER BY s.position"),
            {table->value(QStringLiteral("id")), kSlotCount});
        // Gaps between the stored positions close up: slots stored at 2 and 5 get the labels 1 and
        // 2 and the entries less[1] and less[2]. The table must not have more than 30 slot rows,
        // or they would run into the goals at 31.
        for (const auto &s : slotRows) {
            time.append(s.value(QStringLiteral("label")).toString());
            const qint64 lesson = s.value(QStringLiteral("lesson_id")).toLongLong();
            // The slot's place in the list follows the labels, so that the n-th label
            // names the n-th slot.
            const int position = int(time.size());
            // The LEFT JOIN keeps a slot whose lesson no longer exists, with a NULL title; such a
            // slot falls back to its own title and description.
            if (lesson > 0 && !s.value(QStringLiteral("lesson_title")).isNull())
                less[position] = QJsonObject{
                    {QStringLiteral("id"), lesson},
                    {QStringLiteral("title"), s.value(QStringLiteral("lesson_title")).toString()}};
            else
                less[position] = pair(s.value(QStringLiteral("title")).toString(),
                                      s.value(QStringLiteral("description")).toString());
        }
    }
    return ApiReply::ok(
        QJsonObject{{QStringLiteral("less"), less}, {QStringLiteral("time"), time}});
}

QJsonObject getRecipeList(ApiContext &ctx, const ApiRequest &req) {
    const qint64 sid = req.requireInt(QStringLiteral("sid"));
    AccessRules::requireSchool(req, sid);
    return ctx.page(QStringLiteral("id, title, stime, dateline"),
                    QStringLiteral("FROM recipes WHERE sid = ?"),
                    QStringLiteral("ORDER BY stime DESC, id DESC"), {sid}, req);
}

QJsonObject getRecipeCon(ApiContext &ctx, const ApiRequest &req) {
    const qint64 id = req.requireInt(QStringLiteral("id"));
    const auto recipe = ctx.db().selectOne(
        QStringLiteral("SELECT id, sid, title, stime FROM recipes WHERE id = ?"), {id});
    // stime may be left out. When it is given it must be the recipe's own, otherwise the answer is
    // the same as for an unknown id.
    if (!recipe || (req.has(QStringLiteral("stime")) &&
                    req.requireInt(QStringLiteral("stime")) !=
                        recipe->value(QStringLiteral("stime")).toLongLong()))
        throw ApiError(QStringLiteral("食谱不存在"));
    // The school comes from the recipe's row, as the request does not name one.
    AccessRules::requireSchool(req, recipe->value(QStringLiteral("sid")).toLongLong());
    const auto meals = ctx.db().select(
        QStringLiteral("SELECT day, text FROM recipe_meals WHERE recipe_id = ? ORDER BY day,"
                       " position"),
        {id});
    QJsonObject main;
    // Gathers the meals under their day, in the order of the query: soup and rice on day 1 and
    // fish on day 2 give {"1": ["soup", "rice"], "2": ["fish"]}. value() returns a copy of the
    // day's list, so the longer list has to be inserted again.
    for (const auto &meal : meals) {
        const QString day = meal.value(QStringLiteral("day")).toString();
        QJsonArray list = main.value(day).toArray();
        list.append(meal.value(QStringLiteral("text")).toString());
        main.insert(day, list);
    }
    return ApiReply::ok(
        QJsonObject{{QStringLiteral("id"), id},
                    {QStringLiteral("title"), recipe->value(QStringLiteral("title")).toString()},
                    {QStringLiteral("main"), main}});
}

} // namespace

// All four entries take the dispatcher's default access; the checks on school and class are made
// in the functions.
void DailyActions::registerAll(ApiDispatcher &d) {
    d.addAll({
        {"getPushList", getPushList},
        {"getMysub", getMysub},
        {"getRecipeList", getRecipeList},
        {"getRecipeCon", getRecipeCon},
    });
}
