#pragma once

#include "toolkit/MiUI.h"

#include <functional>

class MiButton;
class MiTextInput;

// A white strip with a search field and the search icon at its right. Typing only edits the
// text; the icon and the keyboard's Enter call searchFunc.
//
//     auto *bar = addChild(new SearchBarUI(QStringLiteral("搜索")));
//     bar->searchFunc = [this] { bind(); };
class SearchBarUI : public MiUI {
    Q_OBJECT
public:
    static constexpr double Height = 0.07;

    explicit SearchBarUI(const QString &placeholder, bool numOnly = false,
                         QGraphicsItem *parent = nullptr);

    QString text() const;
    MiTextInput *input() const { return m_input; }
    MiButton *button() const { return m_button; }

    std::function<void()> searchFunc;

private:
    void search();

    MiTextInput *m_input = nullptr;
    MiButton *m_button = nullptr;
};
