// libFuzzer target: arbitrary bytes through the JSON parse and every record reader and writer.
// A read may fail only with RecordFormatError; anything else (a crash, a leak, a sanitizer report,
// another exception) is a finding.

#include "api/channel_api.h"
#include "api/match_api.h"
#include "models/account_model.h"
#include "models/config_model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

using namespace orvane;

namespace {

template <typename T>
void readAndWrite(const QJsonObject &object)
{
    try {
        const T record = T::fromJson(object);
        const QByteArray written = toJsonBytes(record.toJson());
        // What a record writes is JSON that reads back.
        if (QJsonDocument::fromJson(written).isNull())
            __builtin_trap();
    } catch (const RecordFormatError &) { }
}

void readObject(const QJsonObject &object)
{
    readAndWrite<AccountModel>(object);
    readAndWrite<Devices>(object);
    readAndWrite<ConfigModel>(object);
    readAndWrite<TabModel>(object);
    readAndWrite<SliderModel>(object);
    readAndWrite<ContactLink>(object);
    readAndWrite<AppMessage>(object);
    readAndWrite<MarqueeText>(object);
    readAndWrite<CustomScript>(object);
    readAndWrite<MatchModel>(object);
    readAndWrite<LeagueModel>(object);
    readAndWrite<LinkModel>(object);
    readAndWrite<ChannelModel>(object);
}

void readLists(const QJsonValue &data)
{
    try {
        (void)MatchApi::readMatchList(data);
    } catch (const RecordFormatError &) { }
    try {
        (void)ChannelApi::readChannelList(data);
    } catch (const RecordFormatError &) { }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (doc.isObject()) {
        const QJsonObject object = doc.object();
        readObject(object);
        readLists(object);
        // Members one level down reach the readers as records of their own.
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it->isObject())
                readObject(it->toObject());
        }
    } else if (doc.isArray()) {
        const QJsonArray array = doc.array();
        readLists(array);
        for (const QJsonValue &element : array) {
            if (element.isObject())
                readObject(element.toObject());
        }
    }
    (void)isIso8601DateTime(QString::fromUtf8(bytes));
    return 0;
}
