/*
 * Keeps one TavixConfigs record (malloc'ed data pointer plus int32 size) and converts it to and
 * from raw bytes, hex text and INI values. Buffers are allocated with calloc and released with
 * std::free through Clear, so records from plug-ins and from this class are freed the same way.
 * Copies go through bytes() and setBytes, so each object holds its own buffer; moves hand the
 * pointer over and leave the source as {nullptr, 0}. adopt and normalize turn a record a plug-in
 * returned into either a usable buffer or the empty record.
 */
#include "InterfaceConfigs.h"

#include "common/IniFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace
{
// Value of one hex digit in either case, -1 for anything else: 'b' gives 11, 'G' gives -1.
int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

// calloc zeroes the bytes, which is what leaves the tail zero when FromHex stops early; a null
// result throws rather than storing null data with a non-zero size.
uint8_t *allocateZeroed(qsizetype size)
{
    auto *data = static_cast<uint8_t *>(std::calloc(static_cast<size_t>(size), 1));
    if (!data) throw std::bad_alloc();
    return data;
}
} // namespace

InterfaceConfigs::InterfaceConfigs() = default;

InterfaceConfigs::InterfaceConfigs(const QByteArray &bytes)
{
    setBytes(bytes);
}

InterfaceConfigs::InterfaceConfigs(const InterfaceConfigs &other)
{
    setBytes(other.bytes());
}

InterfaceConfigs &InterfaceConfigs::operator=(const InterfaceConfigs &other)
{
    if (this != &other) setBytes(other.bytes());
    return *this;
}

// Leaving the source as {nullptr, 0} makes its destructor's free do nothing, so the buffer is
// freed exactly once.
InterfaceConfigs::InterfaceConfigs(InterfaceConfigs &&other) noexcept
    : m_record(std::exchange(other.m_record, TavixConfigs{nullptr, 0}))
{
}

InterfaceConfigs &InterfaceConfigs::operator=(InterfaceConfigs &&other) noexcept
{
    if (this != &other) {
        Clear();
        m_record = std::exchange(other.m_record, TavixConfigs{nullptr, 0});
    }
    return *this;
}

InterfaceConfigs::~InterfaceConfigs()
{
    Clear();
}

InterfaceConfigs InterfaceConfigs::adopt(TavixConfigs *record)
{
    InterfaceConfigs configs;
    if (record) {
        // Copies the record's two fields and then frees only the outer struct; its data buffer now
        // belongs to this object.
        configs.m_record = *record;
        std::free(record);
        configs.normalize();
    }
    return configs;
}

void InterfaceConfigs::Clear()
{
    std::free(m_record.data);
    m_record = TavixConfigs{nullptr, 0};
}

void InterfaceConfigs::normalize()
{
    if (m_record.size <= 0 || !m_record.data) {
        // A plug-in's slip must not leave us freeing or reading garbage twice.
        std::free(m_record.data);
        m_record = TavixConfigs{nullptr, 0};
    }
}

QString InterfaceConfigs::ToHex() const
{
    static const char digits[] = "0123456789ABCDEF";
    QString text;
    // A zero or negative size returns empty text before any resize.
    if (m_record.size <= 0) return text;
    // Two characters per byte: size 3 holding {0x0A, 0xFF, 0x10} gives "0AFF10".
    text.resize(qsizetype(m_record.size) * 2);
    QChar *out = text.data();
    for (int32_t i = 0; i < m_record.size; ++i) {
        const uint8_t b = m_record.data[i];
        *out++ = QLatin1Char(digits[b >> 4]);
        *out++ = QLatin1Char(digits[b & 0x0F]);
    }
    return text;
}

void InterfaceConfigs::FromHex(const QString &text)
{
    Clear();
    // A size beyond the record's field cannot be stored; such a text is not a configuration.
    const qsizetype size = std::min<qsizetype>(text.size() / 2, INT32_MAX);
    // An odd trailing character is ignored: "ABC" gives size 1, and "" or "A" leaves the set
    // empty.
    if (size == 0) return;
    uint8_t *data = allocateZeroed(size);
    // Every index read is below 2 * size, which never exceeds the text's length.
    const char16_t *in = reinterpret_cast<const char16_t *>(text.utf16());
    for (qsizetype i = 0; i < size; ++i) {
        const int high = hexValue(in[2 * i]);
        const int low = hexValue(in[2 * i + 1]);
        // Stops at the first bad pair: "12ZZ34" gives size 3 with bytes {0x12, 0x00, 0x00}.
        if (high < 0 || low < 0) break;
        data[i] = static_cast<uint8_t>((high << 4) | low);
    }
    m_record.data = data;
    m_record.size = static_cast<int32_t>(size);
}

bool InterfaceConfigs::LoadFromIni(const IniFile &ini, const QString &section, const QString &key)
{
    const QString value = ini.value(section, key, QString());
    if (value.isEmpty()) return false;
    FromHex(value);
    return true;
}

bool InterfaceConfigs::SaveToIni(IniFile &ini, const QString &section, const QString &key) const
{
    // Always reports true; an empty set is written as an empty value.
    ini.setValue(section, key, ToHex());
    return true;
}

QByteArray InterfaceConfigs::bytes() const
{
    if (m_record.size <= 0 || !m_record.data) return {};
    return QByteArray(reinterpret_cast<const char *>(m_record.data), m_record.size);
}

void InterfaceConfigs::setBytes(const QByteArray &bytes)
{
    if (bytes.size() > INT32_MAX) throw std::bad_alloc();
    // Allocation and copy happen before Clear, so a throw here leaves the previous content in
    // place.
    uint8_t *data = bytes.isEmpty() ? nullptr : allocateZeroed(bytes.size());
    if (data) std::memcpy(data, bytes.constData(), static_cast<size_t>(bytes.size()));
    Clear();
    m_record.data = data;
    m_record.size = static_cast<int32_t>(bytes.size());
}
