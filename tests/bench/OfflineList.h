#pragma once

#include <QString>
#include <QVariant>

// The records of the list of kept messages the chat server sends right after a log-in, as the
// benchmarks of its decoding and of the client's receiving use them.
namespace benchdata {

inline QVariantMap keptRecord(int i) {
    return {{"Type", 1 + i % 3},
            {"Content", QStringLiteral("今天下午三点半放学，请家长准时来接孩子。第%1条").arg(i)},
            {"SenderCode", QStringLiteral("parent%1").arg(i % 25)},
            {"SenderName", QStringLiteral("家长%1").arg(i % 25)},
            {"SendTime", 1700000000 + i * 37},
            {"Group", i % 2 ? 7 : 0},
            {"GroupName", i % 2 ? QStringLiteral("小一班") : QString()},
            {"GroupType", i % 2 ? QStringLiteral("class") : QString()},
            {"ReceiverCode", QString()},
            {"ReceiverName", QString()}};
}

} // namespace benchdata
