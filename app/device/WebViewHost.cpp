/*
 * Supplies one host per application object, the build flag deciding which kind is created on first
 * use. An installed host replaces and destroys the current one.
 */
#include "WebViewHost.h"

#include "shell/AppContext.h"

#ifdef KIDLARK_HAVE_WEBENGINE
#include "WebEngineViewHost.h"
#else
#include "PlainWebViewHost.h"
#endif

namespace {
struct WebViewHostState {
    std::unique_ptr<WebViewHost> host;
};
} // namespace

WebViewHost &WebViewHost::current() {
    auto &state = AppContext::get<WebViewHostState>();
    if (!state.host) {
#ifdef KIDLARK_HAVE_WEBENGINE
        state.host = std::make_unique<WebEngineViewHost>();
#else
        state.host = std::make_unique<PlainWebViewHost>();
#endif
    }
    return *state.host;
}

void WebViewHost::install(std::unique_ptr<WebViewHost> host) {
    AppContext::get<WebViewHostState>().host = std::move(host);
}

bool WebViewHost::isWebAddress(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
