/*
 * Carries the opening data of the detail screen as a variant map. A caller makes a value with one
 * of the four factories and sends toParam; the screen restores it with fromParam. Both directions
 * must use the same keys.
 */
#pragma once

#include <QString>
#include <QVariantMap>

// Opens ArticleActivity in one of its four modes. Only the fields of the mode travel.
struct ArticleParam {
    static constexpr const char *Screen = "ArticleActivity";
    // The number itself travels under "type", and 0 is not a mode.
    enum Mode { Notice = 1, Memo = 2, Lesson = 3, Article = 4 };

    QString title; // title bar
    int type = Notice;
    int id = 0;        // Notice, Article
    QVariantMap data;  // Memo: {title, dateline, content}
    QString lesstitle; // Lesson
    QString desc;      // Lesson

    // The factories fill the struct by position, so the order of the fields above matters:
    // swapping the two lesson strings would still compile and exchange heading and text.
    static ArticleParam notice(const QString &title, int id) {
        return {title, Notice, id, {}, {}, {}};
    }
    static ArticleParam article(const QString &title, int id) {
        return {title, Article, id, {}, {}, {}};
    }
    static ArticleParam memo(const QString &title, const QVariantMap &record) {
        return {title, Memo, 0, record, {}, {}};
    }
    static ArticleParam lesson(const QString &title, const QString &lesstitle,
                               const QString &desc) {
        return {title, Lesson, 0, {}, lesstitle, desc};
    }

    static ArticleParam fromParam(const QVariant &param) {
        const QVariantMap p = param.toMap();
        ArticleParam a;
        a.title = p.value(QStringLiteral("title")).toString();
        // A map without "type" gives 0, not the default Notice, and the detail screen then shows
        // only its title bar text.
        a.type = p.value(QStringLiteral("type")).toInt();
        a.id = p.value(QStringLiteral("id")).toInt();
        a.data = p.value(QStringLiteral("data")).toMap();
        a.lesstitle = p.value(QStringLiteral("lesstitle")).toString();
        a.desc = p.value(QStringLiteral("desc")).toString();
        return a;
    }
    QVariantMap toParam() const {
        QVariantMap p{{QStringLiteral("title"), title}, {QStringLiteral("type"), type}};
        // Fields the mode does not use are left out; fromParam turns an absent key into an empty
        // value or 0, so a value made by a factory comes back unchanged.
        switch (type) {
        case Memo:
            p.insert(QStringLiteral("data"), data);
            break;
        case Lesson:
            p.insert(QStringLiteral("lesstitle"), lesstitle);
            p.insert(QStringLiteral("desc"), desc);
            break;
        // Notice and Article share this branch, as both are looked up by id.
        default:
            p.insert(QStringLiteral("id"), id);
        }
        return p;
    }
};
