// Reading service answers into records, against the raw JSON parse of the same bytes. The goal is
// that parse + read costs at most twice the parse alone. Long match lists are read by the quick
// reader (QuickRead); ParseAndRead shows the general path for them.

#include "api/channel_api.h"
#include "api/match_api.h"
#include "bench_data.h"
#include "models/config_model.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace orvane;

namespace {

const QByteArray &configBytes()
{
    static const QByteArray b = bench::config();
    return b;
}
const QByteArray &matchBytes()
{
    static const QByteArray b = bench::matchList(2000, 3);
    return b;
}
// The whole answer the service sends with the list.
const QByteArray &matchAnswerBytes()
{
    static const QByteArray b = R"({"status":true,"message":"ok","data":)" + matchBytes() + "}";
    return b;
}
const QByteArray &channelBytes()
{
    static const QByteArray b = bench::channelList(500, 2);
    return b;
}

void rawParse(benchmark::State &state, const QByteArray &bytes)
{
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void BM_Config_RawParse(benchmark::State &state) { rawParse(state, configBytes()); }
void BM_Config_ParseAndRead(benchmark::State &state)
{
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(configBytes());
        ConfigModel c = ConfigModel::fromJson(doc.object());
        benchmark::DoNotOptimize(c);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * configBytes().size());
}

void BM_Matches2000_RawParse(benchmark::State &state) { rawParse(state, matchBytes()); }
void BM_Matches2000_ParseAndRead(benchmark::State &state)
{
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(matchBytes());
        QList<MatchModel> matches = MatchApi::readMatchList(QJsonValue(doc.object()));
        benchmark::DoNotOptimize(matches);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * matchBytes().size());
}

// What the app does with a long list answer: the whole answer read straight into records.
void BM_Matches2000_QuickRead(benchmark::State &state)
{
    for (auto _ : state) {
        std::optional<ResponseModel> answer = MatchApi::readListAnswer(matchAnswerBytes(), 200);
        if (!answer)
            state.SkipWithError("the quick reader left the answer to the general path");
        benchmark::DoNotOptimize(answer);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * matchAnswerBytes().size());
}

void BM_Channels500_RawParse(benchmark::State &state) { rawParse(state, channelBytes()); }
void BM_Channels500_ParseAndRead(benchmark::State &state)
{
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(channelBytes());
        QList<ChannelModel> channels = ChannelApi::readChannelList(QJsonValue(doc.array()));
        benchmark::DoNotOptimize(channels);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * channelBytes().size());
}

} // namespace

BENCHMARK(BM_Config_RawParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Config_ParseAndRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Matches2000_RawParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Matches2000_ParseAndRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Matches2000_QuickRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Channels500_RawParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Channels500_ParseAndRead)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
