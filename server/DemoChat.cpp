#include "DemoChat.h"

#include "ChatMessage.h"
#include "ChatServer.h"
#include "OfflineStore.h"

#include <QDateTime>

namespace {
struct Welcome {
    const char *from;
    const char *fromName;
    const char *to;
    int type;
    const char *content;
    int minutesAgo;
};

constexpr Welcome kWelcome[] = {
    {"teacher1", "李静", "parent1", 1, "张爸爸您好，子涵今天在幼儿园表现很好，午饭吃得很香！", 95},
    {"teacher1", "李静", "parent1", 2, "14", 94},
    {"parent2", "陈静", "teacher1", 1, "李老师好，一鸣明天上午去打疫苗，下午再送到幼儿园。", 40},
    {"teacher2", "王芳", "parent4", 1, "黄妈妈，明天的亲子活动请给天佑带一件外套。", 20},
};
} // namespace

void DemoChat::keepWelcomeMessages(ChatServer &chat) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const Welcome &w : kWelcome) {
        ChatMessage m;
        m.type = w.type;
        m.content = QString::fromUtf8(w.content);
        m.senderCode = QString::fromUtf8(w.from);
        m.senderName = QString::fromUtf8(w.fromName);
        m.sendTime = now - w.minutesAgo * 60;
        chat.offlineStore().keep(QString::fromUtf8(w.to), m);
    }
}
