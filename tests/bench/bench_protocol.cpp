// AMF3 throughput on the chat server's traffic: one pushed chat message, and the offline
// delivery list of 1,000 records that arrives right after a log-in; the command line a client
// sends, beside zlib inflating the same line's fields; the frame and line readers on a stream
// of them; the key order of a JSON answer.
//
// --write-samples=DIR writes the encoded frames as chat_frame.amf3 and offline_list.amf3 (and
// exits), so that scripts/amf3-versus-js can time another implementation on the same bytes.
#include "OfflineList.h"
#include "protocol/Amf3.h"
#include "protocol/CommandLine.h"
#include "protocol/CommandLineReader.h"
#include "protocol/FrameReader.h"
#include "protocol/JsonKeyOrder.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>

namespace {

using benchdata::keptRecord;

QVariant chatFrame() {
    return QVariantMap{{"CommandName", "COMMAND_MESSAGE"}, {"Body", keptRecord(1)}};
}

QVariant offlineList() {
    QVariantList body;
    for (int i = 0; i < 1000; ++i)
        body << keptRecord(i);
    return QVariantMap{{"ActionCode", 1}, {"Body", body}};
}

// A chat message as ChatCommand sends it (command 2).
QVariantList messageParams() {
    return {2,
            1,
            QStringLiteral("今天下午三点半放学，请家长准时来接孩子。"),
            QStringLiteral("parent1,parent2,parent3"),
            7,
            QStringLiteral("小一班"),
            QStringLiteral("class")};
}

void decode(benchmark::State &state, const QVariant &value) {
    const QByteArray bytes = protocol::amf3::encode(value);
    for (auto _ : state) {
        auto decoded = protocol::amf3::decode(bytes);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["bytes"] = double(bytes.size());
}

// The flat form, read in place: what a caller that looks at a few fields pays.
void decodeDocument(benchmark::State &state, const QVariant &value) {
    const QByteArray bytes = protocol::amf3::encode(value);
    for (auto _ : state) {
        auto decoded = protocol::amf3::decodeDocument(bytes);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void encode(benchmark::State &state, const QVariant &value) {
    const qsizetype size = protocol::amf3::encode(value).size();
    for (auto _ : state) {
        QByteArray bytes = protocol::amf3::encode(value);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_Amf3DecodeChatFrame(benchmark::State &state) {
    decode(state, chatFrame());
}
void BM_Amf3DecodeDocumentChatFrame(benchmark::State &state) {
    decodeDocument(state, chatFrame());
}
void BM_Amf3EncodeChatFrame(benchmark::State &state) {
    encode(state, chatFrame());
}
void BM_Amf3DecodeOfflineList(benchmark::State &state) {
    decode(state, offlineList());
}
void BM_Amf3DecodeDocumentOfflineList(benchmark::State &state) {
    decodeDocument(state, offlineList());
}
void BM_Amf3EncodeOfflineList(benchmark::State &state) {
    encode(state, offlineList());
}

// A fresh frame reader on a stream arriving in 1,460-byte TCP segments.
void receive(benchmark::State &state, const QByteArray &stream) {
    for (auto _ : state) {
        protocol::FrameReader reader;
        qsizetype events = 0;
        for (qsizetype pos = 0; pos < stream.size(); pos += 1460)
            events += reader
                          .feed(QByteArrayView(stream).sliced(
                              pos, qMin<qsizetype>(1460, stream.size() - pos)))
                          .size();
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
}

// The whole receive path of the offline list.
void BM_FrameReaderOfflineList(benchmark::State &state) {
    receive(state, protocol::encodeFrame(offlineList()));
}

// 100 pushed chat messages, one frame each.
void BM_FrameReaderChatFrames(benchmark::State &state) {
    QByteArray stream;
    for (int i = 0; i < 100; ++i)
        stream += protocol::encodeFrame(chatFrame());
    receive(state, stream);
}

void BM_CommandLineEncodeMessage(benchmark::State &state) {
    const QVariantList params = messageParams();
    for (auto _ : state) {
        QByteArray line = protocol::encodeCommandLine({}, params);
        benchmark::DoNotOptimize(line);
    }
}

// Base64, inflate and AMF3 of both fields, as the chat server reads each line.
void BM_CommandLineDecodeMessage(benchmark::State &state) {
    const QByteArray line = protocol::encodeCommandLine({}, messageParams());
    for (auto _ : state) {
        auto command = protocol::decodeCommandLine(line);
        benchmark::DoNotOptimize(command);
    }
    state.SetBytesProcessed(state.iterations() * line.size());
}

// The same into the flat form, which a handler reads in place.
void BM_CommandLineDecodeDocumentsMessage(benchmark::State &state) {
    const QByteArray line = protocol::encodeCommandLine({}, messageParams());
    for (auto _ : state) {
        auto command = protocol::decodeCommandLineDocuments(line);
        benchmark::DoNotOptimize(command);
    }
    state.SetBytesProcessed(state.iterations() * line.size());
}

// The chat server's line reader on one read of 100 message lines.
void BM_CommandLineReaderMessages(benchmark::State &state) {
    QByteArray lines;
    for (int i = 0; i < 100; ++i)
        lines += protocol::encodeCommandLine({}, messageParams());
    protocol::CommandLineReader reader;
    for (auto _ : state) {
        auto events = reader.feed(lines);
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(state.iterations() * lines.size());
}

// The key order of the info objects of a 100-row answer, as the attendance list reads it.
void BM_JsonKeyOrderRows(benchmark::State &state) {
    QByteArray text = R"({"status":1,"msg":"ok","data":[)";
    for (int i = 0; i < 100; ++i) {
        if (i > 0)
            text += ',';
        text += QStringLiteral(R"({"id":%1,"name":"小明%1","info":{"2024-05-0%2":"到","2024-05-)"
                               R"(1%2":"请假","note\u0041":"x"}})")
                    .arg(i)
                    .arg(i % 10)
                    .toUtf8();
    }
    text += "]}";
    const QString pattern = QStringLiteral("/data/*/info");
    for (auto _ : state) {
        auto keys = protocol::jsonKeyOrder(text, pattern);
        benchmark::DoNotOptimize(keys);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

// zlib alone on the same line: its two fields, already out of Base64, inflated with
// uncompress() into a buffer that is there already.
void BM_ZlibInflateCommandLine(benchmark::State &state) {
    const QByteArray line = protocol::encodeCommandLine({}, messageParams());
    const QList<QByteArray> fields = line.trimmed().split(' ');
    const QByteArray headers = QByteArray::fromBase64(fields[1]);
    const QByteArray params = QByteArray::fromBase64(fields[2]);
    unsigned char out[4096];
    for (auto _ : state) {
        for (const QByteArray *blob : {&headers, &params}) {
            uLongf size = sizeof out;
            const int rc = ::uncompress(out, &size, reinterpret_cast<const Bytef *>(blob->data()),
                                        uLong(blob->size()));
            benchmark::DoNotOptimize(rc);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetBytesProcessed(state.iterations() * line.size());
}

bool writeSamples(const QString &dir) {
    QDir().mkpath(dir);
    const QList<std::pair<QString, QVariant>> samples{{"chat_frame.amf3", chatFrame()},
                                                      {"offline_list.amf3", offlineList()}};
    for (const auto &[name, value] : samples) {
        QFile file(QDir(dir).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(protocol::amf3::encode(value)) < 0)
            return false;
    }
    return true;
}

} // namespace

BENCHMARK(BM_Amf3DecodeChatFrame);
BENCHMARK(BM_Amf3DecodeDocumentChatFrame);
BENCHMARK(BM_Amf3EncodeChatFrame);
BENCHMARK(BM_Amf3DecodeOfflineList);
BENCHMARK(BM_Amf3DecodeDocumentOfflineList);
BENCHMARK(BM_Amf3EncodeOfflineList);
BENCHMARK(BM_FrameReaderOfflineList);
BENCHMARK(BM_FrameReaderChatFrames);
BENCHMARK(BM_CommandLineEncodeMessage);
BENCHMARK(BM_CommandLineDecodeMessage);
BENCHMARK(BM_CommandLineDecodeDocumentsMessage);
BENCHMARK(BM_CommandLineReaderMessages);
BENCHMARK(BM_JsonKeyOrderRows);
BENCHMARK(BM_ZlibInflateCommandLine);

int main(int argc, char **argv) {
    // The figures are for the codec, not for writing log lines.
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    for (int i = 1; i < argc; ++i) {
        constexpr const char kSamples[] = "--write-samples=";
        if (std::strncmp(argv[i], kSamples, sizeof kSamples - 1) == 0)
            return writeSamples(QString::fromLocal8Bit(argv[i] + sizeof kSamples - 1)) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
