#include "VarDateTime.h"

#include "TemplateAttrs.h"
#include "VxBuffer.h"
#include "common/PlatformDateTime.h"
#include "common/Regional.h"
#include "common/UserError.h"

#include <cmath>

namespace Var
{

namespace
{

// Day 0 or month 0, a day the month does not have, or a year past 9999 (where the platform's
// dates end, so it could be neither shown nor typed back) is no date.
double dateFromFields(int day, int month, int year)
{
    if (day == 0 || month == 0 || year < 1 || year > 9999) return 0;
    const QDate date(year, month, day);
    return date.isValid() ? PlatformDateTime::fromDate(date) : 0;
}

bool isNoDate(double value)
{
    return std::trunc(value) == 0;
}

} // namespace

// ---- VarDate ----

VarDate::VarDate(const QDomElement &e)
    : Variavel(TipoDate, e), zero(TemplateAttrs::requiredBool(e, QStringLiteral("zero"))),
      ano(TemplateAttrs::requiredBool(e, QStringLiteral("ano")))
{
    const QString text = TemplateAttrs::required(e, QStringLiteral("default"));
    if (text != QLatin1String("0")) {
        if (const auto date = Regional::parseDate(text)) defaultValue = PlatformDateTime::fromDate(*date);
    }
    value = defaultValue;
}

void VarDate::SetValueAsString(const QString &text)
{
    if (text == QLatin1String("0")) {
        value = 0;
        return;
    }
    // A text that is no date leaves the value as it was, without a message: the editor's
    // picker cannot produce one, and the text forms check before they set (DeviceText).
    if (const auto date = Regional::parseDate(text)) value = PlatformDateTime::fromDate(*date);
}

QString VarDate::GetValueAsString() const
{
    return Regional::formatDate(PlatformDateTime::toDate(value), ano);
}

bool VarDate::IsDefault() const
{
    return value == defaultValue;
}

void VarDate::SaveToBuffer_RAW(VxBuffer &buf) const
{
    const QDate date = PlatformDateTime::toDate(value);
    const bool none = isNoDate(value);
    buf.SetU8(offset, none ? 0 : static_cast<uint8_t>(date.day()));
    buf.SetU8(offset + 1, none ? 0 : static_cast<uint8_t>(date.month()));
    // The year goes most significant byte first, as the blocks already stored have it.
    if (ano) buf.SetU16BE(offset + 2, none ? 0 : static_cast<uint16_t>(date.year()));
}

void VarDate::SaveToBuffer(VxBuffer &buf) const
{
    const QDate date = PlatformDateTime::toDate(value);
    const bool none = isNoDate(value);
    buf.AddString(GetTag());
    buf.AddLength(ano ? 4 : 2);
    buf.AddU8(none ? 0 : static_cast<uint8_t>(date.day()));
    buf.AddU8(none ? 0 : static_cast<uint8_t>(date.month()));
    if (ano) buf.AddU16BE(none ? 0 : static_cast<uint16_t>(date.year()));
}

void VarDate::LoadFromBuffer_RAW(VxBuffer &buf)
{
    const int day = buf.GetU8(offset);
    const int month = buf.GetU8(offset + 1);
    const int year = ano ? buf.GetU16BE(offset + 2) : currentYear();
    value = dateFromFields(day, month, year);
}

void VarDate::LoadFromBuffer(VxBuffer &buf)
{
    LoadDefault();
    if (!buf.FindEntry(GetTag())) return;
    const uint32_t n = buf.ReadLength();
    if (n != 2 && n != 4) return;
    const int day = buf.ReadNext();
    const int month = buf.ReadNext();
    const int year = n == 4 ? buf.ReadNextU16BE() : currentYear();
    value = dateFromFields(day, month, year);
}

void VarDate::LoadDefault()
{
    value = defaultValue;
}

void VarDate::Increment(uint32_t count)
{
    // No date stays no date: counting days from 30/12/1899 would invent one.
    if (isNoDate(value)) return;
    value += count;
}

// ---- VarTime ----

VarTime::VarTime(const QDomElement &e)
    : Variavel(TipoTime, e), segundos(TemplateAttrs::requiredBool(e, QStringLiteral("segundos")))
{
    const QString text = TemplateAttrs::required(e, QStringLiteral("default"));
    const auto time = Regional::parseTime(text);
    if (!time) throw UserError(QStringLiteral("''%1'' is not a valid time").arg(text));
    defaultValue = PlatformDateTime::fromTime(*time);
    value = defaultValue;
}

void VarTime::SetValueAsString(const QString &text)
{
    const auto time = Regional::parseTime(text);
    if (!time) throw UserError(QStringLiteral("Erro ao tentar escrever valor de tempo."));
    value = PlatformDateTime::fromTime(*time);
}

QString VarTime::GetValueAsString() const
{
    return Regional::formatTime(PlatformDateTime::toTime(value), segundos);
}

bool VarTime::IsDefault() const
{
    return value == defaultValue;
}

void VarTime::SaveToBuffer_RAW(VxBuffer &buf) const
{
    const QTime time = PlatformDateTime::toTime(value);
    buf.SetU8(offset, static_cast<uint8_t>(time.hour()));
    buf.SetU8(offset + 1, static_cast<uint8_t>(time.minute()));
    if (segundos) buf.SetU8(offset + 2, static_cast<uint8_t>(time.second()));
}

void VarTime::SaveToBuffer(VxBuffer &buf) const
{
    const QTime time = PlatformDateTime::toTime(value);
    buf.AddString(GetTag());
    buf.AddLength(segundos ? 3 : 2);
    buf.AddU8(static_cast<uint8_t>(time.hour()));
    buf.AddU8(static_cast<uint8_t>(time.minute()));
    if (segundos) buf.AddU8(static_cast<uint8_t>(time.second()));
}

void VarTime::LoadFromBuffer_RAW(VxBuffer &buf)
{
    LoadDefault();
    const int hour = buf.GetU8(offset);
    const int minute = buf.GetU8(offset + 1);
    const int second = segundos ? buf.GetU8(offset + 2) : 0;
    value = PlatformDateTime::encodeTime(hour, minute, second);
}

void VarTime::LoadFromBuffer(VxBuffer &buf)
{
    LoadDefault();
    if (!buf.FindEntry(GetTag())) return;
    // Read only what the entry holds: a short entry must not take the next entry's bytes
    // as seconds. An entry without hour and minute keeps the default.
    const uint32_t n = buf.ReadLength();
    if (n < 2) return;
    const int hour = buf.ReadNext();
    const int minute = buf.ReadNext();
    const int second = segundos && n >= 3 ? buf.ReadNext() : 0;
    value = PlatformDateTime::encodeTime(hour, minute, second);
}

void VarTime::LoadDefault()
{
    value = defaultValue;
}

void VarTime::Increment(uint32_t count)
{
    value += count;
}

} // namespace Var
