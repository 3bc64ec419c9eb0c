#include "DemoData.h"

#include "ApiError.h"
#include "Database.h"
#include "DatabaseError.h"
#include "DemoPictures.h"
#include "PictureStore.h"
#include "ServerDates.h"
#include "protocol/Digest.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace {
constexpr qint64 kSchool = 1;
constexpr qint64 kClassA = 1; // 大一班
constexpr qint64 kClassB = 2; // 中二班
const QString kFlag = QStringLiteral("demo_created");

qint64 at(const QDate &day, int hour, int minute) {
    return QDateTime(day, QTime(hour, minute)).toSecsSinceEpoch();
}
} // namespace

DemoData::DemoData(Database &db, PictureStore &pictures, QString password)
    : m_db(db), m_pictures(pictures), m_password(std::move(password)) {
    m_passwordDigest = protocol::md5Hex(m_password);
}

bool DemoData::createIfMissing() {
    if (!m_db.setting(kFlag).isEmpty())
        return true;
    if (!m_db.transaction())
        return false;
    try {
        // Another node starting at the same time may have made it meanwhile.
        m_db.lockForSetup();
        if (!m_db.setting(kFlag).isEmpty())
            return m_db.commit();
        create();
        m_db.setSetting(kFlag, QString::number(QDateTime::currentSecsSinceEpoch()));
    } catch (const DatabaseError &) {
        m_db.rollback();
        m_accounts.clear();
        throw;
    } catch (const ApiError &) { // a demo picture that could not be written
        m_db.rollback();
        m_accounts.clear();
        return false;
    }
    return m_db.commit();
}

void DemoData::create() {
    m_now = QDateTime::currentSecsSinceEpoch();
    m_today = QDate::currentDate();
    m_db.execute(QStringLiteral("INSERT INTO schools (id, title) VALUES (?, ?)"),
                 {kSchool, QStringLiteral("晨星幼儿园")});
    m_db.execute(
        QStringLiteral("INSERT INTO classes (id, sid, title) VALUES (?, ?, ?), (?, ?, ?)"),
        {kClassA, kSchool, QStringLiteral("大一班"), kClassB, kSchool, QStringLiteral("中二班")});
    // Given their ids: the tables' own counters go on after them.
    m_db.idsGivenUpTo(QStringLiteral("schools"));
    m_db.idsGivenUpTo(QStringLiteral("classes"));

    addMember(QStringLiteral("teacher1"), QStringLiteral("李静"), QStringLiteral("13900000001"), 1,
              kClassA, QStringLiteral("大一班老师"));
    addMember(QStringLiteral("teacher2"), QStringLiteral("王芳"), QStringLiteral("13900000002"), 1,
              kClassB, QStringLiteral("中二班老师"));
    addMember(QStringLiteral("parent1"), QStringLiteral("张伟"), QStringLiteral("13800000001"), 2,
              kClassA, QStringLiteral("张子涵（大一班）和张子轩（中二班）的父亲"));
    addMember(QStringLiteral("parent2"), QStringLiteral("陈静"), QStringLiteral("13800000002"), 2,
              kClassA, QStringLiteral("陈一鸣和陈一诺（大一班）的母亲"));
    addMember(QStringLiteral("parent3"), QStringLiteral("刘洋"), QStringLiteral("13800000003"), 2,
              kClassA, QStringLiteral("刘思雨（大一班）的父亲"));
    addMember(QStringLiteral("parent4"), QStringLiteral("黄丽"), QStringLiteral("13800000004"), 2,
              kClassB, QStringLiteral("黄天佑（中二班）的母亲"));
    addMember(QStringLiteral("parent5"), QStringLiteral("周敏"), QStringLiteral("13800000005"), 2,
              kClassB, QStringLiteral("Emma（中二班）的母亲"));

    createPupils();
    createAttendance();
    createNews();
    createAlbums();
    createLessons();
    createRecipes();
    createSocial();
}

qint64 DemoData::addMember(const QString &user, const QString &name, const QString &mobile, int rid,
                           qint64 cid, const QString &role) {
    const qint64 id = m_db.insert(
        QStringLiteral("INSERT INTO members (username, password, realname, mobile, rid, sid, cid)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {user, Database::hashPassword(m_passwordDigest), name, mobile, rid, kSchool, cid});
    m_members.insert(user, id);
    m_accounts << QStringLiteral("%1 / %2  %3，%4").arg(user, m_password, name, role);
    return id;
}

qint64 DemoData::addPupil(qint64 cid, const QString &name, int sex, const QString &birth,
                          const QString &mobile1, const QString &mobile2,
                          const QStringList &cards) {
    const qint64 id = m_db.insert(
        QStringLiteral("INSERT INTO pupils (sid, cid, nid, realname, sex, birth, regyear, parent1,"
                       " mobile1, parent2, mobile2, parent3, mobile3, userline, dateline)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {kSchool, cid, QStringLiteral(""), name, sex, birth, cid == kClassA ? 2022 : 2023,
         QStringLiteral("父亲"), mobile1, QStringLiteral("母亲"), mobile2, QStringLiteral(""),
         QStringLiteral(""), cid == kClassA ? QStringLiteral("李静") : QStringLiteral("王芳"),
         m_now});
    m_db.execute(QStringLiteral("UPDATE pupils SET nid = ? WHERE id = ?"),
                 {QStringLiteral("2024%1%2").arg(cid).arg(id, 3, 10, QLatin1Char('0')), id});
    for (const QString &card : cards)
        m_db.execute(QStringLiteral("INSERT INTO cards (pupil_id, card_no) VALUES (?, ?)"),
                     {id, card});
    m_pupils.insert(name, id);
    return id;
}

void DemoData::createPupils() {
    struct P {
        qint64 cid;
        const char16_t *name;
        int sex;
        const char *birth;
        const char *mobile1;
        const char *mobile2;
        int cards;
    };
    // Many initials, one Latin name, a parent with children in both classes, a mother with
    // two children in one class, and children whose parents have no account.
    const P pupils[] = {
        {kClassA, u"张子涵", 2, "2019-03-12", "13800000001", "13700000101", 1},
        {kClassA, u"陈一鸣", 1, "2019-05-20", "13700000102", "13800000002", 2},
        {kClassA, u"陈一诺", 2, "2019-05-20", "13700000102", "13800000002", 1},
        {kClassA, u"刘思雨", 2, "2019-08-01", "13800000003", "13700000103", 1},
        {kClassA, u"安若曦", 2, "2019-01-15", "13700000104", "13700000105", 1},
        {kClassA, u"白浩然", 1, "2019-02-28", "13700000106", "", 1},
        {kClassA, u"邓佳怡", 2, "2019-04-09", "13700000107", "13700000108", 1},
        {kClassA, u"方宇航", 1, "2019-06-30", "13700000109", "", 1},
        {kClassA, u"高梓萱", 2, "2019-07-17", "13700000110", "13700000111", 1},
        {kClassA, u"金晨阳", 1, "2019-09-03", "13700000112", "", 1},
        {kClassA, u"孔欣怡", 2, "2019-10-21", "13700000113", "13700000114", 1},
        {kClassA, u"马俊熙", 1, "2019-11-11", "13700000115", "", 1},
        {kClassB, u"张子轩", 1, "2020-02-02", "13800000001", "13700000101", 2},
        {kClassB, u"黄天佑", 1, "2020-03-08", "13700000201", "13800000004", 1},
        {kClassB, u"Emma", 2, "2020-04-18", "13700000202", "13800000005", 1},
        {kClassB, u"倪可馨", 2, "2020-05-05", "13700000203", "", 1},
        {kClassB, u"欧阳明轩", 1, "2020-06-06", "13700000204", "13700000205", 1},
        {kClassB, u"潘雨桐", 2, "2020-07-07", "13700000206", "", 1},
        {kClassB, u"秦子墨", 1, "2020-08-08", "13700000207", "13700000208", 1},
        {kClassB, u"孙悦", 2, "2020-09-09", "13700000209", "", 1},
        {kClassB, u"唐诗涵", 2, "2020-10-10", "13700000210", "13700000211", 1},
        {kClassB, u"吴家豪", 1, "2020-01-20", "13700000212", "", 1},
        {kClassB, u"谢语嫣", 2, "2020-02-14", "13700000213", "13700000214", 1},
        {kClassB, u"杨博文", 1, "2020-03-30", "13700000215", "", 1},
        {kClassB, u"赵一凡", 1, "2020-04-01", "13700000216", "13700000217", 1},
        {kClassB, u"周梓涵", 2, "2020-11-25", "13700000218", "", 1},
    };
    int card = 1;
    for (const P &p : pupils) {
        QStringList cards;
        for (int i = 0; i < p.cards; ++i)
            cards << QStringLiteral("08%1").arg(1000 + card++, 6, 10, QLatin1Char('0'));
        addPupil(p.cid, QString::fromUtf16(p.name), p.sex, QString::fromLatin1(p.birth),
                 QString::fromLatin1(p.mobile1), QString::fromLatin1(p.mobile2), cards);
    }
}

void DemoData::createAttendance() {
    // School days of this month, those already begun first.
    QList<QDate> days;
    const QDate first(m_today.year(), m_today.month(), 1);
    for (QDate d = first; d.month() == m_today.month(); d = d.addDays(1)) {
        if (d.dayOfWeek() <= 5 && d <= m_today)
            days << d;
    }
    for (QDate d = m_today.addDays(1); d.month() == m_today.month() && days.size() < 4;
         d = d.addDays(1)) {
        if (d.dayOfWeek() <= 5)
            days << d;
    }
    while (days.size() < 4) // a month that ends before four school days are found
        days.prepend(days.isEmpty() ? m_today : days.first().addDays(-1));
    const QDate a = days[0], b = days[1 % days.size()], c = days[2 % days.size()];
    const QDate last = days.last();

    const auto leave = [&](const QString &pupil, int daisort, const QDate &from, const QDate &to,
                           const QString &mark, const QString &by, int state) {
        const qint64 id = m_db.insert(
            QStringLiteral("INSERT INTO leaves (pupil_id, daisort, stime, etime, mark, userline,"
                           " state, dateline) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {m_pupils.value(pupil), daisort, ServerDates::midnight(from), ServerDates::midnight(to),
             mark, by, state, at(from.addDays(-1), 20, 15)});
        return id;
    };
    const auto absent = [&](const QString &pupil, const QDate &day, int kind, qint64 leaveId) {
        m_db.execute(QStringLiteral("INSERT INTO absences (pupil_id, day, kind, leave_id)"
                                    " VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING"),
                     {m_pupils.value(pupil), ServerDates::dayText(day), kind,
                      leaveId ? QVariant(leaveId) : QVariant()});
    };
    const qint64 sick =
        leave(QStringLiteral("安若曦"), 2, a, a, QStringLiteral("发烧，在家休息一天"),
              QStringLiteral("安若曦家长"), 1);
    absent(QStringLiteral("安若曦"), a, 2, sick);
    const qint64 trip = leave(QStringLiteral("邓佳怡"), 1, b, c, QStringLiteral("回老家探亲"),
                              QStringLiteral("邓佳怡家长"), 1);
    absent(QStringLiteral("邓佳怡"), b, 1, trip);
    absent(QStringLiteral("邓佳怡"), c, 1, trip);
    absent(QStringLiteral("白浩然"), a, 0, 0);
    absent(QStringLiteral("倪可馨"), a, 0, 0);
    absent(QStringLiteral("孙悦"), b, 0, 0);
    leave(QStringLiteral("方宇航"), 0, c, c, QStringLiteral("想去游乐园玩"),
          QStringLiteral("方宇航家长"), 2);
    leave(QStringLiteral("刘思雨"), 2, last, last, QStringLiteral("感冒咳嗽，需要去医院复查"),
          QStringLiteral("刘洋"), 0);
    leave(QStringLiteral("张子轩"), 1, last, last, QStringLiteral("家里有事"),
          QStringLiteral("张伟"), 0);

    // Clock-ins of the last five days: morning arrival and afternoon pick-up.
    QRandomGenerator random(20151214);
    const auto cards = m_db.select(QStringLiteral(
        "SELECT c.pupil_id, MIN(c.card_no) AS card_no FROM cards c GROUP BY c.pupil_id"));
    for (int back = 4; back >= 0; --back) {
        const QDate day = m_today.addDays(-back);
        if (day.dayOfWeek() > 5)
            continue;
        for (const auto &card : cards) {
            const qint64 pupil = card.value(QStringLiteral("pupil_id")).toLongLong();
            if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM absences WHERE pupil_id = ? AND"
                                           " day = ?"),
                            {pupil, ServerDates::dayText(day)})
                    .toInt() > 0)
                continue;
            for (const qint64 when : {at(day, 7, 40) + random.bounded(40 * 60),
                                      at(day, 16, 30) + random.bounded(50 * 60)}) {
                if (when <= m_now)
                    m_db.execute(QStringLiteral("INSERT INTO clockins (pupil_id, card_no, dateline)"
                                                " VALUES (?, ?, ?)"),
                                 {pupil, card.value(QStringLiteral("card_no")), when});
            }
        }
    }
}

QString DemoData::addPicture(int seed, int scene) {
    return m_pictures.store(DemoPictures::png(seed, 480, 360, DemoPictures::Scene(scene)));
}

void DemoData::createNews() {
    struct Article {
        const char16_t *title;
        const char16_t *content;
        int daysAgo;
    };
    const Article articles[] = {
        {u"如何培养孩子良好的睡眠习惯",
         u"规律的作息是孩子健康成长的基础。\n每天固定时间上床，睡前半小时关掉电视和手机。\n"
         u"讲一个温和的睡前故事，让孩子带着安全感入睡。",
         1},
        {u"冬季幼儿保健小贴士",
         u"冬季气温低，孩子容易感冒。\n外出时注意保暖，室内经常开窗通风。\n多喝温水，多吃新鲜蔬果"
         u"。",
         3},
        {u"亲子阅读的五个方法",
         u"每天留出十五分钟和孩子一起读书。\n让孩子自己挑选图书，边读边提问。\n"
         u"读完后请孩子讲一讲故事里的人物。",
         6},
    };
    for (const Article &a : articles) {
        const qint64 when = m_now - a.daysAgo * 86400 - 3600;
        const qint64 id =
            m_db.insert(QStringLiteral("INSERT INTO articles (title, content, author, dateline)"
                                       " VALUES (?, ?, ?, ?)"),
                        {QString::fromUtf16(a.title), QString::fromUtf16(a.content),
                         QStringLiteral("晨星幼儿园保健室"), when});
        m_db.execute(QStringLiteral("INSERT INTO push_items (sid, cid, type, ref_id, title,"
                                    " dateline) VALUES (?, 0, 'artic', ?, ?, ?)"),
                     {kSchool, id, QString::fromUtf16(a.title), when});
    }

    struct Notice {
        qint64 cid;
        const char16_t *title;
        const char16_t *content;
        int pictures;
        int daysAgo;
        DemoPictures::Scene scene;
    };
    const Notice notices[] = {
        {kClassA, u"家长会通知",
         u"各位家长：本周五下午三点在大一班教室召开家长会，请准时参加。\n会上将介绍本学期的教学计划"
         u"。",
         2, 1, DemoPictures::Classroom},
        {kClassA, u"元旦联欢活动安排", u"元旦前一天上午举行联欢会，请为孩子准备一套节日服装。", 1,
         2, DemoPictures::Birthday},
        {kClassA, u"本周体检通知", u"本周三上午进行体检，请孩子当天早上不要吃得过饱。", 0, 5,
         DemoPictures::Any},
        {kClassB, u"春游报名通知", u"下月组织春游，请家长在本周内回复是否参加。", 1, 2,
         DemoPictures::Outing},
        {kClassB, u"停水通知", u"因管道维修，周四下午停水，请给孩子带一瓶饮用水。", 0, 4,
         DemoPictures::Any},
    };
    int seed = 100;
    for (const Notice &n : notices) {
        const qint64 when = m_now - n.daysAgo * 86400 - 7200;
        const QString author = n.cid == kClassA ? QStringLiteral("李静") : QStringLiteral("王芳");
        const qint64 id = m_db.insert(
            QStringLiteral("INSERT INTO notices (cid, title, content, userline, dateline)"
                           " VALUES (?, ?, ?, ?, ?)"),
            {n.cid, QString::fromUtf16(n.title), QString::fromUtf16(n.content), author, when});
        for (int i = 0; i < n.pictures; ++i)
            m_db.execute(QStringLiteral("INSERT INTO notice_images (notice_id, position, url)"
                                        " VALUES (?, ?, ?)"),
                         {id, i, addPicture(seed++, n.scene)});
        m_db.execute(QStringLiteral("INSERT INTO push_items (sid, cid, type, ref_id, title,"
                                    " dateline) VALUES (?, ?, 'notice', ?, ?, ?)"),
                     {kSchool, n.cid, id, QString::fromUtf16(n.title), when});
    }
}

void DemoData::createAlbums() {
    struct Album {
        qint64 cid;
        const char16_t *title;
        const char16_t *intro;
        int pictures;
        int daysAgo;
        DemoPictures::Scene scene;
    };
    const Album albums[] = {
        {kClassA, u"秋季运动会", u"孩子们在运动会上奋力拼搏，每个人都是冠军！", 5, 20,
         DemoPictures::SportsDay},
        {kClassA, u"手工课作品", u"用彩纸和树叶做出的小动物。", 3, 8, DemoPictures::Crafts},
        {kClassB, u"户外写生", u"在公园里画下秋天的颜色。", 4, 15, DemoPictures::Painting},
        {kClassB, u"十二月集体生日会", u"一起唱生日歌，分享蛋糕。", 3, 3, DemoPictures::Birthday},
    };
    int seed = 200;
    for (const Album &a : albums) {
        const qint64 id =
            m_db.insert(QStringLiteral("INSERT INTO albums (cid, title, intro, userline, dateline)"
                                       " VALUES (?, ?, ?, ?, ?)"),
                        {a.cid, QString::fromUtf16(a.title), QString::fromUtf16(a.intro),
                         a.cid == kClassA ? QStringLiteral("李静") : QStringLiteral("王芳"),
                         m_now - a.daysAgo * 86400});
        for (int i = 0; i < a.pictures; ++i)
            m_db.execute(QStringLiteral("INSERT INTO album_images (album_id, position, url)"
                                        " VALUES (?, ?, ?)"),
                         {id, i, addPicture(seed++, a.scene)});
    }
}

void DemoData::createLessons() {
    struct Lesson {
        const char16_t *title;
        const char16_t *content;
    };
    const Lesson lessons[] = {
        {u"数学：认识数字1到10",
         u"通过数积木认识数字1到10。\n能按顺序说出数字，并找出对应数量的物品。"},
        {u"音乐：儿歌《小星星》", u"跟着琴声学唱《小星星》。\n用拍手打出歌曲的节奏。"},
        {u"语言：故事《小熊过河》",
         u"听老师讲故事，说说小熊遇到了什么困难。\n学会用完整的句子回答问题。"},
        {u"美术：树叶拼贴画", u"收集不同形状的树叶，拼成小动物。\n体验大自然的色彩。"},
        {u"科学：会沉会浮的东西", u"把积木、石头、树叶放进水里，观察哪些会沉、哪些会浮。"},
    };
    QList<qint64> lessonIds;
    for (const Lesson &l : lessons)
        lessonIds << m_db.insert(
            QStringLiteral("INSERT INTO lessons (title, content) VALUES (?, ?)"),
            {QString::fromUtf16(l.title), QString::fromUtf16(l.content)});

    const QStringList labels = {QStringLiteral("08:30-09:00"), QStringLiteral("09:10-09:40"),
                                QStringLiteral("10:00-10:30"), QStringLiteral("10:40-11:10"),
                                QStringLiteral("14:30-15:00"), QStringLiteral("15:10-15:40")};
    const QStringList themes = {QStringLiteral("快乐的一周"), QStringLiteral("我爱大自然"),
                                QStringLiteral("好朋友"), QStringLiteral("冬天来了"),
                                QStringLiteral("我会做")};
    for (const qint64 cid : {kClassA, kClassB}) {
        for (int weekday = 1; weekday <= 5; ++weekday) {
            const qint64 table = m_db.insert(
                QStringLiteral("INSERT INTO lesson_tables (cid, weekday, theme, theme_desc, goals,"
                               " goals_desc, setup, setup_desc) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {cid, weekday, themes[weekday - 1], QStringLiteral("本日围绕主题开展活动"),
                 QStringLiteral("本日教学目标"),
                 QStringLiteral("愿意参加集体活动，能大胆表达自己的想法。"),
                 QStringLiteral("环境创设要点"),
                 QStringLiteral("在活动区摆放与主题相关的图书和材料。")});
            for (int slot = 0; slot < labels.size(); ++slot) {
                // Morning lessons link a lesson page; the others are plain activities.
                const bool linked = slot < 4 && (slot + weekday + int(cid)) % 2 == 0;
                const qint64 lesson = lessonIds[(slot + weekday) % lessonIds.size()];
                const QStringList plain = {QStringLiteral("晨间活动"), QStringLiteral("户外游戏"),
                                           QStringLiteral("区角活动"), QStringLiteral("午后点心"),
                                           QStringLiteral("阅读时间"), QStringLiteral("离园准备")};
                m_db.execute(
                    QStringLiteral("INSERT INTO lesson_slots (table_id, position, label, lesson_id,"
                                   " title, description) VALUES (?, ?, ?, ?, ?, ?)"),
                    {table, slot + 1, labels[slot], linked ? QVariant(lesson) : QVariant(),
                     plain[slot], QStringLiteral("%1：老师带领孩子们一起参加。").arg(plain[slot])});
            }
        }
    }
}

void DemoData::createRecipes() {
    const QStringList meals[] = {
        {QStringLiteral("牛奶、鸡蛋饼"), QStringLiteral("苹果"),
         QStringLiteral("米饭、番茄炒蛋、青菜豆腐汤"), QStringLiteral("酸奶、小饼干"),
         QStringLiteral("南瓜粥、花卷")},
        {QStringLiteral("豆浆、包子"), QStringLiteral("香蕉"),
         QStringLiteral("米饭、土豆烧牛肉、紫菜蛋花汤"), QStringLiteral("牛奶、蛋糕"),
         QStringLiteral("小米粥、馒头")},
        {QStringLiteral("小米粥、鸡蛋"), QStringLiteral("橙子"),
         QStringLiteral("面条、清蒸鱼、炒西兰花"), QStringLiteral("水果沙拉"),
         QStringLiteral("玉米粥、菜包")},
        {QStringLiteral("牛奶、三明治"), QStringLiteral("梨"),
         QStringLiteral("米饭、红烧鸡腿、冬瓜汤"), QStringLiteral("酸奶、饼干"),
         QStringLiteral("绿豆粥、发糕")},
        {QStringLiteral("豆浆、油条"), QStringLiteral("葡萄"), QStringLiteral("饺子、拌黄瓜"),
         QStringLiteral("牛奶、面包"), QStringLiteral("八宝粥、馒头")},
    };
    const QDate monday = m_today.addDays(1 - m_today.dayOfWeek());
    for (const QDate &start : {monday.addDays(-7), monday}) {
        const QDate end = start.addDays(6);
        const qint64 id = m_db.insert(
            QStringLiteral("INSERT INTO recipes (sid, title, stime, dateline) VALUES (?, ?, ?, ?)"),
            {kSchool,
             QStringLiteral("%1年%2月%3日至%4月%5日食谱")
                 .arg(start.year())
                 .arg(start.month())
                 .arg(start.day())
                 .arg(end.month())
                 .arg(end.day()),
             ServerDates::midnight(start), ServerDates::midnight(start.addDays(-3)) + 36000});
        for (int day = 0; day < 5; ++day) {
            const QStringList &list = meals[(day + (start == monday ? 2 : 0)) % 5];
            for (int i = 0; i < list.size(); ++i)
                m_db.execute(QStringLiteral("INSERT INTO recipe_meals (recipe_id, day, position,"
                                            " text) VALUES (?, ?, ?, ?)"),
                             {id, ServerDates::dayText(start.addDays(day)), i, list[i]});
        }
    }
}

void DemoData::createSocial() {
    const auto id = [this](const char *user) { return m_members.value(QString::fromLatin1(user)); };
    m_db.execute(QStringLiteral("INSERT INTO chat_groups (type, cid, title, owner, dateline)"
                                " VALUES ('class', ?, ?, 0, ?), ('class', ?, ?, 0, ?)"),
                 {kClassA, QStringLiteral("大一班家园群"), m_now, kClassB,
                  QStringLiteral("中二班家园群"), m_now});
    const qint64 free =
        m_db.insert(QStringLiteral("INSERT INTO chat_groups (type, cid, title, owner, dateline)"
                                   " VALUES ('free', 0, ?, ?, ?)"),
                    {QStringLiteral("周末亲子活动群"), id("parent1"), m_now});
    for (const char *user : {"parent1", "parent2", "teacher1"})
        m_db.execute(QStringLiteral("INSERT INTO group_members (group_id, mid, dateline)"
                                    " VALUES (?, ?, ?)"),
                     {free, id(user), m_now});

    const auto request = [&](const char *from, const char *to, const QString &message, int state) {
        m_db.execute(QStringLiteral("INSERT INTO friend_requests (mid, fid, message, state,"
                                    " dateline) VALUES (?, ?, ?, ?, ?)"),
                     {id(from), id(to), message, state, m_now - 86400});
    };
    const auto friends = [&](const char *a, const char *b) {
        m_db.execute(QStringLiteral("INSERT INTO friendships (mid, fid, dateline) VALUES"
                                    " (?, ?, ?), (?, ?, ?)"),
                     {id(a), id(b), m_now, id(b), id(a), m_now});
    };
    request("parent2", "parent1", QStringLiteral("我是陈一鸣的妈妈"), 1);
    friends("parent1", "parent2");
    request("teacher1", "parent1", QStringLiteral("我是大一班的李老师"), 1);
    friends("teacher1", "parent1");
    friends("teacher1", "teacher2");
    request("parent3", "parent1", QStringLiteral("我是刘思雨的爸爸，加个好友吧"), 0);
    request("parent4", "parent1", QStringLiteral("我是黄天佑的妈妈"), 0);
    request("parent5", "parent2", QStringLiteral("你好，我是Emma的妈妈"), 2);
}
