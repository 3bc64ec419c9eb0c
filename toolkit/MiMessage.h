#pragma once

#include <QString>
#include <functional>

// How toolkit widgets tell the user something short (the list's "已经是最后一页啦"). The
// toolkit cannot reach the shell's message overlay, so the shell installs a function on the
// current stage at start-up; without one the text goes to the debug output only.
class MiMessage {
public:
    using Func = std::function<void(const QString &text)>;

    // Installs (or, with an empty function, removes) the message function of the current
    // stage. It lives as long as that stage.
    static void install(Func func);
    static void show(const QString &text);
};
