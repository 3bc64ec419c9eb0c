#pragma once

#include "ArticleParam.h"
#include "net/api/ClassNewsApi.h"
#include "shell/BaseActivity.h"

#include <QDateTime>
#include <QString>

class MiScrollView;
class MiText;

// The shared detail screen. A notice or a pushed article is a page the server renders: the
// screen asks for its address and hands it to the web page screen. A memo or a lesson entry
// is shown here as text: a centred title, a date line and the wrapped text.
class ArticleActivity : public BaseActivity {
    Q_OBJECT
public:
    static inline const QString PageTitle = QStringLiteral("消息浏览");
    static constexpr int LineSpacing = 8; // pixels between the text's lines

    ArticleActivity();

    void init() override;

    // The page's address as opened: url + "?r=" + the time down to the second, so that no
    // cache between here and the server serves an older page.
    static QString pageAddress(const QString &url, const QDateTime &now);

    MiText *titleLine() const { return _title; }
    MiText *dateLine() const { return _date; }
    MiText *bodyText() const { return _text; }
    MiScrollView *scrollView() const { return _scroll; }

signals:
    // The server refused the page's address, or it could not be asked; the screen stays.
    void pageUnavailable();

private:
    void showText(const QString &title, const QString &date, const QString &text);
    void openPage(const ApiAnswer<PageAddress> &answer);

    MiScrollView *_scroll = nullptr;
    MiText *_title = nullptr;
    MiText *_date = nullptr;
    MiText *_text = nullptr;
};
