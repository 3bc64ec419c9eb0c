// Building the per-child absence result for a class of 40 over a school year of records: the
// getDaistat answer's text read into records (each child's entries in the answer's order),
// handed to the result screen as its parameter, and the screen's rows filled. The entries
// come as a list, as an object read with its key order, or as an object without the text
// (QJsonObject's sorted order, the cost before the order was kept).
#include "BenchMain.h"
#include "MemorySecureStore.h"
#include "attendance/AbSenceResult2Activity.h"
#include "attendance/AbSenceResultParam.h"
#include "net/api/AttendanceApi.h"
#include "shell/AppContext.h"
#include "shell/Global.h"
#include "shell/ShareObjectManager.h"

#include "toolkit/MiListView.h"

#include <QApplication>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kChildren = 40;
const QString kDays[] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                         QStringLiteral("四"), QStringLiteral("五")};

enum Info { AsList, AsObject, AsObjectWithoutText };

// One record per child; a child is absent on about one school day in ten.
QByteArray answer(bool asObject) {
    QJsonArray data;
    for (int c = 0; c < kChildren; ++c) {
        QJsonArray list;
        QJsonObject object;
        const QDate first(2015, 9, 1);
        for (QDate d = first; d < first.addYears(1); d = d.addDays(1)) {
            if (d.dayOfWeek() > 5 || (c * 7 + d.dayOfYear() * 13) % 10 != 0)
                continue;
            const QString entry = d.toString(QStringLiteral("yyyy-MM-dd")) +
                                  QStringLiteral(" 星期") + kDays[d.dayOfWeek() - 1] +
                                  QStringLiteral(" 病假");
            list.append(entry);
            object.insert(QString::number(list.size() - 1), entry);
        }
        data.append(QJsonObject{{"key", QStringLiteral("%1-学生%2").arg(c + 1).arg(c + 1)},
                                {"rows", list.size()},
                                {"info", asObject ? QJsonValue(object) : QJsonValue(list)}});
    }
    QByteArray text = QJsonDocument(QJsonObject{{"status", 1}, {"msg", ""}, {"data", data}})
                          .toJson(QJsonDocument::Compact);
    if (asObject) {
        // A server lists an object's keys in its own order, here 0, 1, 2, ... 10, 11 (which
        // QJsonDocument writes sorted as text: 0, 1, 10, 11, ..., 2); undo that on the wire.
        QJsonArray rows = QJsonDocument::fromJson(text).object().value("data").toArray();
        QByteArray out = R"({"status":1,"msg":"","data":[)";
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QJsonObject row = rows.at(r).toObject();
            const QJsonObject info = row.value("info").toObject();
            out += (r ? "," : "") + QByteArray(R"({"key":")") +
                   row.value("key").toString().toUtf8() + R"(","rows":)" +
                   QByteArray::number(row.value("rows").toInt()) + R"(,"info":{)";
            for (int i = 0; i < info.size(); ++i)
                out += (i ? "," : "") + QByteArray("\"") + QByteArray::number(i) + "\":\"" +
                       info.value(QString::number(i)).toString().toUtf8() + "\"";
            out += "}}";
        }
        text = out + "]}";
    }
    return text;
}

struct ResultWorld {
    QTemporaryDir dir;
    AppContext context{AppContext::Options{dir.path(), {}}};
    ResultWorld() {
        ShareObjectManager::setSecureStore(std::make_unique<MemorySecureStore>());
        Global::createStage(540, 960);
    }
};

} // namespace

static void BM_BuildPerChildResult(benchmark::State &state) {
    ResultWorld world;
    const auto info = Info(state.range(0));
    const QByteArray body = answer(info != AsList);
    AbSenceResult2Activity screen;
    qsizetype rows = 0;
    for (auto _ : state) {
        const QJsonObject json = QJsonDocument::fromJson(body).object();
        const ApiList<AbsenceStat> stats = AbsenceStat::listOf(
            info == AsObjectWithoutText ? ApiResult(json) : ApiResult(json, body));
        screen.param = AbSenceResultParam{AbsenceStat::toJson(stats.items), "大一班"}.toParam();
        screen.init();
        rows = screen.listView()->cells().size();
    }
    state.SetLabel(std::to_string(rows) + " rows, " + std::to_string(body.size()) + " bytes");
}
BENCHMARK(BM_BuildPerChildResult)
    ->ArgName("info")
    ->Arg(AsList)
    ->Arg(AsObject)
    ->Arg(AsObjectWithoutText)
    ->Unit(benchmark::kMillisecond);

// Only the answer read into records: the share of the key order in it.
static void BM_ReadPerChildAnswer(benchmark::State &state) {
    const auto info = Info(state.range(0));
    const QByteArray body = answer(info != AsList);
    for (auto _ : state) {
        const QJsonObject json = QJsonDocument::fromJson(body).object();
        benchmark::DoNotOptimize(AbsenceStat::listOf(
            info == AsObjectWithoutText ? ApiResult(json) : ApiResult(json, body)));
    }
}
BENCHMARK(BM_ReadPerChildAnswer)
    ->ArgName("info")
    ->Arg(AsList)
    ->Arg(AsObject)
    ->Arg(AsObjectWithoutText)
    ->Unit(benchmark::kMicrosecond);

KIDLARK_BENCHMARK_MAIN()
