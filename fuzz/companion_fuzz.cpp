// The companion categories file: any bytes must read without harm, and every event the
// writer accepts must read back as exactly the events written, whatever its values hold.

#include "FuzzCheck.h"
#include "formats/CompanionCategories.h"
#include "platform/core/Text.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

namespace {

QString text(FuzzedDataProvider& in)
{
    const std::string s = in.ConsumeRandomLengthString(24);
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

CompanionEvent event(FuzzedDataProvider& in)
{
    CompanionEvent e;
    e.version = text(in);
    e.serverDirectory = text(in);
    e.emailAddress = text(in);
    e.eventName = text(in);
    const int categories = in.ConsumeIntegralInRange(0, 4);
    for (int k = 0; k < categories; ++k) e.categories.append({in.ConsumeIntegral<int>(), text(in)});
    for (CompanionField& f : e.directorFields) f = {text(in), in.ConsumeBool()};
    const int students = in.ConsumeIntegralInRange(0, 4);
    for (int k = 0; k < students; ++k) e.studentFields.append({text(in), in.ConsumeBool()});
    e.allowEarly = in.ConsumeBool();
    e.allowLate = in.ConsumeBool();
    e.eventCode = text(in);
    return e;
}

void anyBytes(const QByteArray& bytes)
{
    const Result<CompanionEvents> read = ReadCompanionEvents(bytes);
    check(read.ok());
    check(read.value.names.size() == read.value.codes.size());
    check((read.value.lines.size() >= 4) == !read.value.names.isEmpty());
}

void roundTrip(FuzzedDataProvider& in)
{
    const CompanionEvent first = event(in);
    const CompanionEvent second = event(in);
    const Result<QByteArray> one = WriteCompanionFile(first);
    if (!one.ok()) return;
    const Result<QByteArray> two = AppendCompanionEvent(one.value, second);
    if (!two.ok()) return;
    const Result<CompanionEvents> read = ReadCompanionEvents(two.value);
    check(read.ok());
    // Every reader of files takes the controls U+0080 to U+009F for the Windows marks they
    // stand for; no event's name or code is meant to hold them.
    const auto readBack = [](const QString& value) { return WindowsMarksForControls(OneLine(value, false)); };
    const QStringList names{readBack(first.eventName), readBack(second.eventName)};
    const QStringList codes{readBack(first.eventCode), readBack(second.eventCode)};
    check(read.value.names == names);
    check(read.value.codes == codes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    anyBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    FuzzedDataProvider in(data, size);
    roundTrip(in);
    return 0;
}
