/*
 * Carries the title and address to the web page screen as a variant map; toParam() writes the same
 * two keys that fromParam() reads.
 */
#pragma once

#include <QString>
#include <QVariantMap>

// Opens WebViewActivity: the title bar text and the page's address.
struct WebViewParam {
    static constexpr const char *Screen = "WebViewActivity";
    QString title;
    QString url;

    static WebViewParam fromParam(const QVariant &param) {
        const QVariantMap p = param.toMap();
        // A missing key, or a param that is no map, gives empty strings.
        return {p.value(QStringLiteral("title")).toString(),
                p.value(QStringLiteral("url")).toString()};
    }
    QVariantMap toParam() const {
        return {{QStringLiteral("title"), title}, {QStringLiteral("url"), url}};
    }
};
