/*
 * Shows a memo or a lesson entry from its parameter, or asks the server for a page address and
 * passes it on to the web page screen. init decodes the parameter, blanks the three lines and then
 * branches on the mode. Notices and articles differ only in the request; both answers end in
 * openPage, which either closes this screen in favour of the page or leaves it open and emits
 * pageUnavailable.
 */
#include "ArticleActivity.h"

#include "net/api/ClassNewsApi.h"
#include "shell/CommonFunc.h"
#include "shell/Global.h"
#include "shell/JsonFields.h"
#include "shell/Metrics.h"
#include "web/WebViewActivity.h"

#include "toolkit/MiScrollView.h"
#include "toolkit/MiText.h"

#include <QUrl>

namespace {

constexpr double kTextWidth = 0.92;

MiText *addLine(MiScrollView *scroll, double size, int color) {
    // Wrapped at the width, as tall as its text.
    auto *line = new MiText(QString(), size, color);
    line->setWordWrap(true);
    line->setWidth(kTextWidth);
    // Half of what the width leaves over, (1 - 0.92) / 2 = 0.04 of the screen on each side.
    line->setX(Global::calW((1 - kTextWidth) / 2));
    scroll->add(line);
    return line;
}

} // namespace

ArticleActivity::ArticleActivity() : BaseActivity(Palette::White) {
    _scroll = addChild(new MiScrollView(1, Metrics::BodyHeight));
    _scroll->setLocationY(Metrics::TitleBarHeight);
    _title = addLine(_scroll, 0.06, Palette::Text);
    _title->setAlign(Qt::AlignHCenter);
    _date = addLine(_scroll, 0.035, Palette::TextLight);
    _date->setAlign(Qt::AlignHCenter);
    _text = addLine(_scroll, 0.045, Palette::TextMid);
    _text->setLeading(LineSpacing);
}

QString ArticleActivity::pageAddress(const QString &url, const QDateTime &now) {
    // The stamp is one more field of the address's query, before any fragment, so an address
    // that already asks something keeps what it asks.
    const qsizetype hash = url.indexOf(QLatin1Char('#'));
    // Worked through for "p?a=1#top": base is "p?a=1", fragment is "#top", join is "&", and the
    // result is "p?a=1&r=<stamp>#top". A plain "p" gets "?", while "p?" and "p?a=1&" need no
    // joiner. A "?" inside the fragment does not count, since only base is searched.
    const QString base = hash < 0 ? url : url.left(hash);
    const QString fragment = hash < 0 ? QString() : url.mid(hash);
    QString join = QStringLiteral("?");
    if (base.contains(QLatin1Char('?')))
        join = base.endsWith(QLatin1Char('?')) || base.endsWith(QLatin1Char('&'))
                   ? QString()
                   : QStringLiteral("&");
    const QByteArray stamp =
        QUrl::toPercentEncoding(now.toString(QStringLiteral("yyyyMMddHHmmss")));
    return base + join + QStringLiteral("r=") + QString::fromLatin1(stamp) + fragment;
}

void ArticleActivity::init() {
    BaseActivity::init();
    const ArticleParam p = ArticleParam::fromParam(param);
    setTitle(p.title);
    // Blanks the lines before the mode is looked at, so text from an earlier opening does not
    // stand there while the server is asked.
    showText(QString(), QString(), QString());

    const auto open = [this](const ApiAnswer<PageAddress> &answer) { openPage(answer); };
    switch (p.type) {
    case ArticleParam::Notice:
        ClassNewsApi::getNoticeCon(p.id).send(openingGuard(), open);
        break;
    case ArticleParam::Article:
        ClassNewsApi::getArticCon(p.id).send(openingGuard(), open);
        break;
    case ArticleParam::Memo: {
        // Made into a JSON object so that the JsonFields readers can be used on the record.
        const QJsonObject memo = QJsonObject::fromVariantMap(p.data);
        showText(JsonFields::text(memo, "title"),
                 CommonFunc::unixToDate(JsonFields::stamp(memo, "dateline")),
                 JsonFields::text(memo, "content"));
        break;
    }
    case ArticleParam::Lesson:
        showText(p.lesstitle, QString(), p.desc);
        break;
    }
}

void ArticleActivity::openPage(const ApiAnswer<PageAddress> &answer) {
    // The address is read only after ok() has held. A refusal may bring a message worth showing; a
    // failure or an empty address ends with the signal alone.
    if (!answer.ok() || answer->url.isEmpty()) {
        // The detail stays open and empty; the user goes back.
        if (answer.refused() && !answer.msg().isEmpty())
            Global::showMsg(answer.msg());
        emit pageUnavailable();
        return;
    }
    // This screen has nothing to show in these modes, so it is closed before the page opens
    // instead of staying empty beneath it.
    finish();
    const QDateTime now = QDateTime::fromSecsSinceEpoch(CommonFunc::nowToUnix());
    Global::openActivity<WebViewActivity>(
        WebViewParam{PageTitle, pageAddress(answer->url, now)}.toParam());
}

void ArticleActivity::showText(const QString &title, const QString &date, const QString &text) {
    // All texts are set before anything is placed, because each line's position adds the height of
    // the line above, and that height follows from the wrapped text.
    _title->setText(title);
    _date->setText(date);
    _text->setText(text);
    const qreal gap = Global::calH(0.02);
    _title->setY(Global::calH(0.03));
    _date->setY(_title->y() + _title->height() + gap);
    _text->setY(_date->y() + _date->height() + gap);
    // The content ends a little below the text, so the last line can be scrolled clear of the
    // bottom edge.
    _scroll->resetContentHeight(_text->y() + _text->height() + Global::calH(0.05));
    _scroll->setOrginY();
}
