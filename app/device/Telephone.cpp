#include "Telephone.h"

#include "DesktopTelephone.h"
#include "shell/AppContext.h"

namespace {
struct TelephoneState {
    std::unique_ptr<Telephone> telephone;
};
} // namespace

Telephone &Telephone::current() {
    auto &state = AppContext::get<TelephoneState>();
    if (!state.telephone)
        state.telephone = std::make_unique<DesktopTelephone>();
    return *state.telephone;
}

void Telephone::install(std::unique_ptr<Telephone> telephone) {
    AppContext::get<TelephoneState>().telephone = std::move(telephone);
}

QString Telephone::address(const QString &number) {
    // Only dialling characters: a number from the server never adds a path or a query.
    QString digits;
    for (const QChar c : number)
        if (c.isDigit() && c.unicode() < 128)
            digits.append(c);
        else if (c == '+' || c == '*' || c == '#')
            digits.append(c);
    return "tel:" + digits;
}
