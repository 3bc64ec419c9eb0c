/*
 * Turns a request path into a complete HTML document in UTF-8. render() picks a builder by the
 * path; the builder reads the database through the shared context, makes the body's markup and
 * hands it to page(), which puts the head, styles and frame around it. Stored text is escaped as
 * it enters the body, so page() takes the body as finished markup. An unknown path, a missing row
 * and a database error all end in the same not-found page, with *found false.
 */
#include "WebPages.h"

#include "ApiContext.h"
#include "DatabaseError.h"
#include "ServerDates.h"

#include <QRegularExpression>

// Escapes the title but inserts the body as it is: callers pass a plain title and a body whose
// texts are already escaped.
QByteArray WebPages::page(const QString &title, const QString &body) {
    // Both values go into one arg() call, which fills the places in a single pass: a title or body
    // that contains "%2" keeps it as text.
    const QString html =
        QStringLiteral(
            "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
            "<title>%1</title><style>"
            "body{font-family:sans-serif;margin:0;background:#ececec;color:#333}"
            "header{background:#f36c4f;color:#fff;padding:12px 16px;font-size:20px}"
            "main{background:#fff;margin:10px;padding:14px;border:1px solid #ccc}"
            "h1{font-size:20px;margin:0 0 6px}.meta{color:#999;font-size:13px;margin-bottom:12px}"
            "p{line-height:1.7;margin:0 0 10px}img{max-width:100%;display:block;margin:8px 0}"
            "li{margin:6px 0}</style></head><body><header>Kidlark</header><main>%2</main>"
            "</body></html>\n")
            .arg(title.toHtmlEscaped(), body);
    return html.toUtf8();
}

// Each non-empty line becomes a paragraph of its own: "a\n\nb" gives <p>a</p><p>b</p>, and an
// empty text gives no markup.
QString WebPages::paragraphs(const QString &text) {
    QString out;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out += QStringLiteral("<p>%1</p>").arg(line.toHtmlEscaped());
    return out;
}

QByteArray WebPages::notFound() {
    return page(QStringLiteral("页面不存在"),
                QStringLiteral("<h1>页面不存在</h1><p>您要查看的内容不存在或已被删除。</p>"));
}

// found is written on every path and must not be null. It starts as true, and a builder that finds
// no row turns it to false.
QByteArray WebPages::render(const QString &path, bool *found) {
    *found = true;
    // At most 12 digits are accepted, so the number fits a qint64 and the conversion below cannot
    // overflow. A longer id does not match and counts as an unknown path.
    static const QRegularExpression byId(
        QStringLiteral("^/Wap/(less_con|notice_con|artic_con)/id/([0-9]{1,12})/?$"));
    // A DatabaseError from a builder is swallowed and falls through to the not-found answer after
    // the block; other exceptions pass on to the caller.
    try {
        if (path == QLatin1String("/Wap/index") || path == QLatin1String("/Wap/index/") ||
            path == QLatin1String("/Wap"))
            return index();
        const auto m = byId.match(path);
        if (m.hasMatch()) {
            const qint64 id = m.captured(2).toLongLong();
            if (m.captured(1) == QLatin1String("less_con"))
                return lesson(id, found);
            if (m.captured(1) == QLatin1String("notice_con"))
                return notice(id, found);
            // The pattern allows three names, so artic_con is the one left here.
            return article(id, found);
        }
    } catch (const DatabaseError &) {
    }
    *found = false;
    return notFound();
}

QByteArray WebPages::index() {
    QString body = QStringLiteral("<h1>Kidlark 幼儿园家园共育平台</h1>"
                                  "<p>老师和家长在这里查看课表、考勤、请假、班级通知、相册和食谱，"
                                  "并随时沟通交流。</p><h1>合作幼儿园</h1><ul>");
    // The LEFT JOIN keeps a school without classes, and COUNT(c.id) skips the NULL of its joined
    // row, so it is listed with 0 rather than 1.
    const auto schools = m_context.db().select(QStringLiteral(
        "SELECT s.title, COUNT(c.id) AS classes FROM schools s LEFT JOIN classes c ON"
        " c.sid = s.id GROUP BY s.id ORDER BY s.id"));
    for (const auto &s : schools)
        body += QStringLiteral("<li>%1（%2个班级）</li>")
                    .arg(s.value(QStringLiteral("title")).toString().toHtmlEscaped())
                    .arg(s.value(QStringLiteral("classes")).toInt());
    body += QStringLiteral("</ul>");
    return page(QStringLiteral("平台主页"), body);
}

QByteArray WebPages::lesson(qint64 id, bool *found) {
    const auto row = m_context.db().selectOne(
        QStringLiteral("SELECT title, content FROM lessons WHERE id = ?"), {id});
    // This return goes straight out through render(), past its own *found = false, so the flag has
    // to be set here.
    if (!row) {
        *found = false;
        return notFound();
    }
    const QString title = row->value(QStringLiteral("title")).toString();
    // The title goes to page() unescaped because page() escapes it; escaping it here too would
    // show "A & B" as "A &amp; B". The heading is part of the body and needs its own escaping.
    return page(title, QStringLiteral("<h1>%1</h1>%2")
                           .arg(title.toHtmlEscaped(),
                                paragraphs(row->value(QStringLiteral("content")).toString())));
}

QByteArray WebPages::notice(qint64 id, bool *found) {
    const auto row = m_context.db().selectOne(
        QStringLiteral("SELECT title, content, userline, dateline FROM notices WHERE id = ?"),
        {id});
    if (!row) {
        *found = false;
        return notFound();
    }
    const QString title = row->value(QStringLiteral("title")).toString();
    QString body =
        QStringLiteral("<h1>%1</h1><div class=\"meta\">%2　%3</div>%4")
            .arg(title.toHtmlEscaped(),
                 row->value(QStringLiteral("userline")).toString().toHtmlEscaped(),
                 ServerDates::dayText(row->value(QStringLiteral("dateline")).toLongLong()),
                 paragraphs(row->value(QStringLiteral("content")).toString()));
    // Asked for only once the notice is known to exist; without images the body stays as it is.
    const auto images = m_context.db().select(
        QStringLiteral("SELECT url FROM notice_images WHERE notice_id = ? ORDER BY position"),
        {id});
    // The finished address is escaped, not just the stored part, so a quote in it cannot end the
    // src attribute.
    for (const auto &img : images)
        body += QStringLiteral("<img src=\"%1\" alt=\"\">")
                    .arg(m_context.publicUrl(img.value(QStringLiteral("url")).toString())
                             .toHtmlEscaped());
    return page(title, body);
}

QByteArray WebPages::article(qint64 id, bool *found) {
    const auto row = m_context.db().selectOne(
        QStringLiteral("SELECT title, content, author, dateline FROM articles WHERE id = ?"), {id});
    if (!row) {
        *found = false;
        return notFound();
    }
    const QString title = row->value(QStringLiteral("title")).toString();
    return page(title,
                QStringLiteral("<h1>%1</h1><div class=\"meta\">%2　%3</div>%4")
                    .arg(title.toHtmlEscaped(),
                         row->value(QStringLiteral("author")).toString().toHtmlEscaped(),
                         ServerDates::dayText(row->value(QStringLiteral("dateline")).toLongLong()),
                         paragraphs(row->value(QStringLiteral("content")).toString())));
}
