#include "VxBuffer.h"

#include "common/UserError.h"

#include <cstring>
#include <new>

namespace
{
constexpr uint32_t growStep = 128;

[[noreturn]] void overflow()
{
    throw UserError(QStringLiteral("Buffer overflow!"));
}
[[noreturn]] void readOverflow()
{
    throw UserError(QStringLiteral("ReadNext: overflow!"));
}

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

uint32_t floatBits(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

float bitsFloat(uint32_t bits)
{
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
} // namespace

VxBuffer::VxBuffer(uint8_t *bytes, uint32_t n) : size(n), capacity(n), data(bytes) {}

VxBuffer::VxBuffer(uint32_t n)
{
    if (n == 0) return;
    // Memory that cannot be had is the buffer's own error, not an uncaught bad_alloc.
    data = new (std::nothrow) uint8_t[n]();
    if (!data) throw UserError(QStringLiteral("Grow: alloc mem error"));
    size = capacity = n;
}

VxBuffer::~VxBuffer()
{
    Clear();
}

void VxBuffer::Clear()
{
    delete[] data;
    data = nullptr;
    size = capacity = readPos = writePos = 0;
}

void VxBuffer::Grow()
{
    if (capacity > UINT32_MAX - growStep) throw UserError(QStringLiteral("Grow: alloc mem error"));
    uint8_t *bigger = new (std::nothrow) uint8_t[capacity + growStep]();
    if (!bigger) throw UserError(QStringLiteral("Grow: alloc mem error"));
    if (data) std::memcpy(bigger, data, capacity);
    delete[] data;
    data = bigger;
    capacity += growStep;
}

uint8_t VxBuffer::GetU8(uint32_t pos) const
{
    if (pos >= size) overflow();
    return data[pos];
}

void VxBuffer::SetU8(uint32_t pos, uint8_t b)
{
    if (pos >= size) overflow();
    data[pos] = b;
}

uint8_t VxBuffer::ReadNext()
{
    if (readPos >= size) readOverflow();
    return data[readPos++];
}

void VxBuffer::AddU8(uint8_t b)
{
    if (writePos >= capacity) Grow();
    data[writePos++] = b;
    ++size;
    // Appending to an adopted or sized buffer overwrites from the start; size never
    // passes the allocation.
    if (size > capacity) size = capacity;
}

// Multi-byte members are composed of the single-byte ones so each byte is bounds-tested.
void VxBuffer::AddU16LE(uint16_t v)
{
    AddU8(v & 0xFF);
    AddU8(v >> 8);
}
void VxBuffer::AddU16BE(uint16_t v)
{
    AddU8(v >> 8);
    AddU8(v & 0xFF);
}
void VxBuffer::SetU16LE(uint32_t pos, uint16_t v)
{
    SetU8(pos, v & 0xFF);
    SetU8(pos + 1, v >> 8);
}
void VxBuffer::SetU16BE(uint32_t pos, uint16_t v)
{
    SetU8(pos, v >> 8);
    SetU8(pos + 1, v & 0xFF);
}
uint16_t VxBuffer::GetU16LE(uint32_t pos) const
{
    const uint16_t lo = GetU8(pos);
    return static_cast<uint16_t>(lo | (GetU8(pos + 1) << 8));
}
uint16_t VxBuffer::GetU16BE(uint32_t pos) const
{
    const uint16_t hi = GetU8(pos);
    return static_cast<uint16_t>((hi << 8) | GetU8(pos + 1));
}
uint16_t VxBuffer::ReadNextU16LE()
{
    const uint16_t lo = ReadNext();
    return static_cast<uint16_t>(lo | (ReadNext() << 8));
}
uint16_t VxBuffer::ReadNextU16BE()
{
    const uint16_t hi = ReadNext();
    return static_cast<uint16_t>((hi << 8) | ReadNext());
}

void VxBuffer::AddU32LE(uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        AddU8((v >> (8 * i)) & 0xFF);
}
void VxBuffer::AddU32BE(uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        AddU8((v >> (8 * i)) & 0xFF);
}
void VxBuffer::SetU32LE(uint32_t pos, uint32_t v)
{
    for (uint32_t i = 0; i < 4; ++i)
        SetU8(pos + i, (v >> (8 * i)) & 0xFF);
}
void VxBuffer::SetU32BE(uint32_t pos, uint32_t v)
{
    for (uint32_t i = 0; i < 4; ++i)
        SetU8(pos + i, (v >> (8 * (3 - i))) & 0xFF);
}
uint32_t VxBuffer::GetU32LE(uint32_t pos) const
{
    uint32_t v = 0;
    for (uint32_t i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(GetU8(pos + i)) << (8 * i);
    return v;
}
uint32_t VxBuffer::GetU32BE(uint32_t pos) const
{
    uint32_t v = 0;
    for (uint32_t i = 0; i < 4; ++i)
        v = (v << 8) | GetU8(pos + i);
    return v;
}
uint32_t VxBuffer::ReadNextU32LE()
{
    uint32_t v = 0;
    for (uint32_t i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(ReadNext()) << (8 * i);
    return v;
}
uint32_t VxBuffer::ReadNextU32BE()
{
    uint32_t v = 0;
    for (uint32_t i = 0; i < 4; ++i)
        v = (v << 8) | ReadNext();
    return v;
}

void VxBuffer::AddF32LE(float v)
{
    AddU32LE(floatBits(v));
}
void VxBuffer::AddF32BE(float v)
{
    AddU32BE(floatBits(v));
}
void VxBuffer::SetF32LE(uint32_t pos, float v)
{
    SetU32LE(pos, floatBits(v));
}
void VxBuffer::SetF32BE(uint32_t pos, float v)
{
    SetU32BE(pos, floatBits(v));
}
float VxBuffer::GetF32LE(uint32_t pos) const
{
    return bitsFloat(GetU32LE(pos));
}
float VxBuffer::GetF32BE(uint32_t pos) const
{
    return bitsFloat(GetU32BE(pos));
}
float VxBuffer::ReadNextF32LE()
{
    return bitsFloat(ReadNextU32LE());
}
float VxBuffer::ReadNextF32BE()
{
    return bitsFloat(ReadNextU32BE());
}

void VxBuffer::AddString(const QString &text)
{
    for (QChar c : text)
        AddU8(static_cast<uint8_t>(c.unicode() & 0xFF));
    AddU8(0);
}

QString VxBuffer::ReadString()
{
    QString s;
    for (;;) {
        const uint8_t b = ReadNext();
        if (b == 0) break;
        // Names are at most 33 characters; the rest up to the zero byte stays unread.
        if (s.size() > 32) break;
        s.append(QChar(b));
    }
    return s;
}

void VxBuffer::AddLength(uint32_t n)
{
    if (n < 255) {
        AddU8(static_cast<uint8_t>(n));
    } else {
        AddU8(0xFF);
        AddU16LE(static_cast<uint16_t>(n & 0xFFFF));
    }
}

uint32_t VxBuffer::ReadLength()
{
    const uint8_t b = ReadNext();
    if (b == 0xFF) return ReadNextU16LE();
    return b;
}

void VxBuffer::Skip(uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        ReadNext();
}

bool VxBuffer::FindEntry(const QString &name)
{
    Rewind();
    if (ReadString() != QLatin1String("__VXCONFIGS_START")) return false;
    for (;;) {
        const QString s = ReadString();
        if (s == QLatin1String("__VXCONFIGS_END")) return false;
        if (s == name) return true;
        Skip(ReadLength());
    }
}

void VxBuffer::AddBuffer(VxBuffer &src)
{
    src.Rewind();
    const uint32_t n = src.size;
    for (uint32_t i = 0; i < n; ++i)
        AddU8(src.ReadNext());
}

void VxBuffer::AddFrom(VxBuffer &src, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        AddU8(src.ReadNext());
}

QString VxBuffer::ToHex() const
{
    static const char digits[] = "0123456789ABCDEF";
    QString text(static_cast<qsizetype>(size) * 2, Qt::Uninitialized);
    QChar *out = text.data();
    for (uint32_t i = 0; i < size; ++i) {
        *out++ = QLatin1Char(digits[data[i] >> 4]);
        *out++ = QLatin1Char(digits[data[i] & 0x0F]);
    }
    return text;
}

void VxBuffer::FromHex(const QString &text)
{
    Clear();
    const qsizetype pairs = text.size() / 2;
    if (pairs > static_cast<qsizetype>(UINT32_MAX)) throw UserError(QStringLiteral("Grow: alloc mem error"));
    const uint32_t n = static_cast<uint32_t>(pairs);
    if (n == 0) return;
    data = new (std::nothrow) uint8_t[n]();
    if (!data) throw UserError(QStringLiteral("Grow: alloc mem error"));
    size = capacity = writePos = n;
    for (uint32_t i = 0; i < n; ++i) {
        const int hi = hexValue(text[2 * i]);
        const int lo = hexValue(text[2 * i + 1]);
        if (hi < 0 || lo < 0) break;
        data[i] = static_cast<uint8_t>((hi << 4) | lo);
    }
}

bool VxBuffer::FromHexStrict(const QString &text)
{
    if (text.size() % 2 != 0) return false;
    for (QChar c : text)
        if (hexValue(c) < 0) return false;
    FromHex(text);
    return true;
}
