#pragma once

#include <QByteArray>
#include <QString>

class ApiContext;

// The platform's web pages shown in the application's web view. Every stored text is escaped.
class WebPages {
public:
    explicit WebPages(ApiContext &context) : m_context(context) {}

    // Renders the page for a path below the site ("/Wap/index", "/Wap/less_con/id/3", ...);
    // sets *found to false for a page that does not exist (the answer is then a "not found"
    // page).
    QByteArray render(const QString &path, bool *found);

    static QString noticePath(qint64 id) { return QStringLiteral("/Wap/notice_con/id/%1").arg(id); }
    static QString articlePath(qint64 id) { return QStringLiteral("/Wap/artic_con/id/%1").arg(id); }
    static QString lessonPath(qint64 id) { return QStringLiteral("/Wap/less_con/id/%1").arg(id); }

private:
    QByteArray index();
    QByteArray lesson(qint64 id, bool *found);
    QByteArray notice(qint64 id, bool *found);
    QByteArray article(qint64 id, bool *found);
    static QByteArray page(const QString &title, const QString &body);
    static QString paragraphs(const QString &text);
    static QByteArray notFound();

    ApiContext &m_context;
};
