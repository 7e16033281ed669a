/*
 * Holds a byte array the buffer owns, where size counts the valid bytes within capacity, writePos
 * is where appends go and readPos is where sequential reads come from; positional Get and Set work
 * only below size and raise UserError past it. A vxconfigs block is a zero-terminated
 * "__VXCONFIGS_START" name, then entries of zero-terminated name, length and data, closed by
 * "__VXCONFIGS_END". FindEntry either scans that stream from the start or answers from an
 * EntryIndex that IndexEntries builds in one walk. Every append, SetU8 and Clear drops the index,
 * so it never outlives the bytes it describes.
 */
#include "VxBuffer.h"

#include "common/UserError.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace
{
// The first step; each later one doubles the allocation, so appending n bytes costs O(n).
constexpr uint32_t growStep = 128;
constexpr uint32_t maxNameLength = 33; // ReadString keeps at most this many characters

// The bytes an entry name is stored as, when ReadString can give it back; otherwise nothing.
bool storedName(const QString &name, std::string *out)
{
    // A longer name can never equal what ReadString returns, since that keeps 33 characters at
    // most; on false, *out holds a partial copy that callers ignore.
    if (name.size() > maxNameLength) return false;
    out->resize(static_cast<size_t>(name.size()));
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name[i].unicode();
        // A zero would end the name inside the stream, and a code above 0xFF is not one byte, so
        // ReadString could never return such a name and only the scan can answer for it.
        if (u == 0 || u > 0xFF) return false;
        (*out)[static_cast<size_t>(i)] = static_cast<char>(u);
    }
    return true;
}

[[noreturn]] void overflow()
{
    throw UserError(QStringLiteral("Buffer overflow!"));
}
[[noreturn]] void readOverflow()
{
    throw UserError(QStringLiteral("ReadNext: overflow!"));
}

// Gives 0 to 15 for one hex digit in either case, or -1 for any other character.
int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

int hexValue(char c)
{
    return hexValue(QChar(QLatin1Char(c)));
}

// memcpy reinterprets the bit pattern without breaking aliasing rules; 1.0f gives 0x3F800000 on
// IEEE-754 floats.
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

// Maps the names one decode looks up to distinct slots, so a name repeated in the list shares one
// slot and one search result.
class VxBuffer::EntryNames
{
public:
    static constexpr uint32_t none = UINT32_MAX;

    explicit EntryNames(const std::vector<QString> &list)
    {
        // Sized before any key is taken: the vector never reallocates afterwards, so the
        // string_views in byName stay valid.
        names.resize(list.size());
        canonical.assign(list.size(), none);
        for (size_t i = 0; i < list.size(); ++i)
            stored.push_back(storedName(list[i], &names[i]));
        // The keys view into `names`, which never changes from here on.
        for (size_t i = 0; i < list.size(); ++i) {
            if (!stored[i]) continue;
            // try_emplace keeps the first slot for a repeated name, and the new slot is the map
            // size before insertion; for {"a","b","a"}, canonical becomes {0,1,0}.
            const auto [it, added] =
                byName.try_emplace(std::string_view(names[i]), static_cast<uint32_t>(byName.size()));
            canonical[i] = it->second;
        }
    }
    EntryNames(const EntryNames &) = delete;
    EntryNames &operator=(const EntryNames &) = delete;

    // The distinct names' slot for `name`, or none.
    uint32_t find(const QString &name) const
    {
        std::string key;
        if (!storedName(name, &key)) return none;
        const auto it = byName.find(std::string_view(key));
        return it == byName.end() ? none : it->second;
    }
    // The distinct slot of list position i when `name` is the name stored there, else none.
    uint32_t at(uint32_t i, const QString &name) const
    {
        // Compares the bytes at the expected position directly, sparing find's hash; after the
        // hint is used, i is none and fails the range test.
        if (i >= names.size() || canonical[i] == none) return none;
        const std::string &s = names[i];
        if (static_cast<size_t>(name.size()) != s.size()) return none;
        for (size_t k = 0; k < s.size(); ++k)
            if (name[static_cast<qsizetype>(k)].unicode() != static_cast<uint8_t>(s[k])) return none;
        return canonical[i];
    }

    std::vector<std::string> names;                        // by list position
    std::vector<bool> stored;                              // the name can appear in a block
    std::vector<uint32_t> canonical;                       // list position -> distinct slot
    std::unordered_map<std::string_view, uint32_t> byName; // distinct name -> slot
};

// Outcome of one IndexEntries walk: where each slot's name first appears, and where and why the
// walk stopped.
struct VxBuffer::EntryIndex {
    struct Where {
        uint32_t pos = 0; // read position after the name
        bool found = false;
    };
    // The first name was not the start marker, or the walk met the end marker, or it ran off the
    // data where a scan would throw.
    enum class End { NoStart, Marker, Overflow };
    std::shared_ptr<const EntryNames> names;
    std::vector<Where> where; // by distinct slot
    End end = End::Marker;
    // Where a scan that misses a name leaves readPos: just after the marker name, or at size on
    // overflow.
    uint32_t endPos = 0;
    bool complete = false; // the walk went to the end (it stops early once every name is found)
    uint32_t expected = EntryNames::none;
};

VxBuffer::VxBuffer() = default;

// writePos starts at 0, so Add calls overwrite the adopted bytes from the start, and size stays n
// until writes pass it.
VxBuffer::VxBuffer(uint8_t *bytes, uint32_t n) : size(n), capacity(n), data(bytes) {}

VxBuffer::VxBuffer(uint32_t n)
{
    if (n == 0) return;
    // Memory that cannot be had is the buffer's own error, not an uncaught bad_alloc.
    data = new (std::nothrow) uint8_t[n]();
    if (!data) throw UserError(QStringLiteral("Grow: alloc mem error"));
    // writePos stays 0, so appends overwrite these zero bytes before the buffer grows.
    size = capacity = n;
}

VxBuffer::~VxBuffer()
{
    Clear();
}

void VxBuffer::Clear()
{
    // The index goes with the bytes its positions and name views point into.
    index.reset();
    delete[] data;
    data = nullptr;
    size = capacity = readPos = writePos = 0;
}

void VxBuffer::Grow()
{
    // Doubles the capacity, with 128 as the first step: 0 to 128, then 256, 512. size is unchanged
    // and the new bytes are zero.
    const uint32_t step = std::max(growStep, capacity);
    if (capacity > UINT32_MAX - step) throw UserError(QStringLiteral("Grow: alloc mem error"));
    uint8_t *bigger = new (std::nothrow) uint8_t[capacity + step]();
    if (!bigger) throw UserError(QStringLiteral("Grow: alloc mem error"));
    if (data) std::memcpy(bigger, data, capacity);
    delete[] data;
    data = bigger;
    capacity += step;
}

uint8_t VxBuffer::GetU8(uint32_t pos) const
{
    // Bounds are tested against size, not capacity, so bytes reserved by Grow but not yet written
    // are out of reach.
    if (pos >= size) overflow();
    return data[pos];
}

void VxBuffer::SetU8(uint32_t pos, uint8_t b)
{
    if (pos >= size) overflow();
    // Any change to the bytes may move or rename entries.
    if (index) index.reset();
    data[pos] = b;
}

uint8_t VxBuffer::ReadNext()
{
    if (readPos >= size) readOverflow();
    return data[readPos++];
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
// As in every multi-byte Set, a value reaching past size throws only after its bytes below size
// are written.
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
    // The first byte is read in its own statement because the operands of | have no fixed
    // evaluation order; a single expression could swap the bytes.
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
    // Byte i takes bits 8*(3-i), so 0x11223344 is stored as 11 22 33 44; SetU32LE stores 44 33 22
    // 11.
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
    // The bytes are written directly rather than through AddU8, so the index is dropped here.
    if (index) DropIndex();
    const qsizetype n = text.size() + 1; // the text and its terminating zero
    if (n > static_cast<qsizetype>(UINT32_MAX - writePos)) overflow();
    while (capacity - writePos < n)
        Grow();
    uint8_t *out = data + writePos;
    // Each character keeps only its low byte (U+0141 is written as 0x41), so only Latin-1 text
    // reads back unchanged.
    for (const QChar c : text)
        *out++ = static_cast<uint8_t>(c.unicode() & 0xFF);
    *out = 0;
    writePos += static_cast<uint32_t>(n);
    // With writePos at the end, as after other appends, size grows by n: a 10-byte buffer given
    // "AB" gains 3 bytes and reaches size 13.
    size = static_cast<uint32_t>(std::min<uint64_t>(capacity, uint64_t(size) + uint64_t(n)));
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
    // Lengths below 255 take one byte; from 255 on, 0xFF is followed by the low 16 bits
    // little-endian, so 300 is written as FF 2C 01.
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
    if (index) {
        // The hint holds for one call only, so it is taken and reset to none; at() tests the
        // hinted position, and find() covers any other name.
        uint32_t slot = index->names->at(std::exchange(index->expected, EntryNames::none), name);
        if (slot == EntryNames::none) slot = index->names->find(name);
        if (slot != EntryNames::none) {
            const EntryIndex::Where &w = index->where[slot];
            // This is the position after the name, where a successful scan also leaves it, ready
            // for ReadLength.
            if (w.found) {
                readPos = w.pos;
                return true;
            }
            // A full walk that never met the name means the scan would fail too, so readPos goes
            // where the scan would stop, and an overflowing stream throws as the scan would.
            if (index->complete) {
                readPos = index->endPos;
                if (index->end == EntryIndex::End::Overflow) readOverflow();
                return false;
            }
        }
    }
    // With no index, a name outside the prepared list, or a walk cut short, the scan from the
    // start answers.
    return scanForEntry(name);
}
void VxBuffer::IndexEntries(const std::vector<QString> &names)
{
    IndexEntries(PrepareNames(names));
}

std::shared_ptr<const VxBuffer::EntryNames> VxBuffer::PrepareNames(const std::vector<QString> &names)
{
    return std::make_shared<const EntryNames>(names);
}

void VxBuffer::ExpectEntry(uint32_t slot)
{
    if (index) index->expected = slot;
}

void VxBuffer::IndexEntries(std::shared_ptr<const EntryNames> names)
{
    auto idx = std::make_unique<EntryIndex>();
    idx->where.resize(names->byName.size());
    size_t wanted = names->byName.size();
    // The reference is taken before names is moved; the map lives in the EntryNames object that
    // idx->names keeps alive, so the reference stays valid.
    const auto &byName = names->byName;
    idx->names = std::move(names);

    // r is the walk's read position; each step mirrors a ReadString, ReadLength or Skip of
    // scanForEntry, so the index answers exactly as the scan would.
    uint32_t r = 0;
    // Views the name in place in data, truncated as ReadString would keep it; returns false where
    // ReadString would throw at the end of the data.
    auto name = [&](std::string_view *out) {
        const uint32_t start = r;
        uint32_t len = 0;
        for (;;) {
            if (r >= size) return false;
            const uint8_t b = data[r++];
            if (b == 0 || len == maxNameLength) break; // a 34th character is read and dropped
            ++len;
        }
        *out = std::string_view(reinterpret_cast<const char *>(data) + start, len);
        return true;
    };
    auto stop = [&](EntryIndex::End end) {
        idx->end = end;
        idx->endPos = end == EntryIndex::End::Overflow ? size : r;
        idx->complete = true;
    };
    std::string_view s;
    if (!name(&s)) {
        stop(EntryIndex::End::Overflow);
    } else if (s != std::string_view("__VXCONFIGS_START")) {
        stop(EntryIndex::End::NoStart);
    } else {
        for (;;) {
            if (wanted == 0) break; // nothing left to find: FindEntry never asks past here
            if (!name(&s)) {
                stop(EntryIndex::End::Overflow);
                break;
            }
            if (s == std::string_view("__VXCONFIGS_END")) {
                stop(EntryIndex::End::Marker);
                break;
            }
            const auto it = byName.find(s);
            // Only the first occurrence is kept, the one a scan from the start stops at.
            if (it != byName.end() && !idx->where[it->second].found) {
                idx->where[it->second] = {r, true};
                --wanted;
            }
            if (r >= size) {
                stop(EntryIndex::End::Overflow);
                break;
            }
            uint32_t n = data[r++];
            if (n == 0xFF) {
                if (size - r < 2) {
                    stop(EntryIndex::End::Overflow);
                    break;
                }
                n = static_cast<uint32_t>(data[r] | (data[r + 1] << 8));
                r += 2;
            }
            // Tested as a subtraction so that r + n cannot wrap; a length past the data is where
            // Skip would throw.
            if (n > size - r) {
                stop(EntryIndex::End::Overflow);
                break;
            }
            r += n;
        }
    }
    index = std::move(idx);
}

void VxBuffer::DropIndex()
{
    index.reset();
}

bool VxBuffer::scanForEntry(const QString &name)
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
    // src is rewound first, so all of it is copied whatever was read before, and its read position
    // ends at its size.
    src.Rewind();
    const uint32_t n = src.size;
    for (uint32_t i = 0; i < n; ++i)
        AddU8(src.ReadNext());
}

void VxBuffer::AddFrom(VxBuffer &src, uint32_t n)
{
    // Copies from src's read position; if src runs out, ReadNext throws after the earlier bytes
    // are already appended.
    for (uint32_t i = 0; i < n; ++i)
        AddU8(src.ReadNext());
}

QString VxBuffer::ToHex() const
{
    static const char digits[] = "0123456789ABCDEF";
    // Two uppercase digits per byte, high nibble first: 0x3A gives "3A", and an empty buffer gives
    // empty text.
    QString text(static_cast<qsizetype>(size) * 2, Qt::Uninitialized);
    QChar *out = text.data();
    for (uint32_t i = 0; i < size; ++i) {
        *out++ = QLatin1Char(digits[data[i] >> 4]);
        *out++ = QLatin1Char(digits[data[i] & 0x0F]);
    }
    return text;
}

void VxBuffer::AppendHex(QByteArray &out) const
{
    // Both digits of a byte, in the order they are written.
    static const std::array<std::array<char, 2>, 256> pairs = [] {
        static const char digits[] = "0123456789ABCDEF";
        std::array<std::array<char, 2>, 256> t{};
        for (size_t b = 0; b < 256; ++b)
            t[b] = {digits[b >> 4], digits[b & 0x0F]};
        return t;
    }();
    const qsizetype start = out.size();
    const qsizetype needed = start + static_cast<qsizetype>(size) * 2;
    // Grown geometrically: a project appends one block after another.
    if (out.capacity() < needed) out.reserve(std::max(needed, 2 * out.capacity()));
    out.resize(needed);
    char *p = out.data() + start;
    for (uint32_t i = 0; i < size; ++i, p += 2)
        std::memcpy(p, pairs[data[i]].data(), 2);
}
template <class Text> void VxBuffer::fromHex(const Text &text)
{
    Clear(); // drops the index too
    const qsizetype pairs = text.size() / 2;
    if (pairs > static_cast<qsizetype>(UINT32_MAX)) throw UserError(QStringLiteral("Grow: alloc mem error"));
    const uint32_t n = static_cast<uint32_t>(pairs);
    // Empty or one-character text leaves the buffer empty, since a trailing odd character is
    // ignored.
    if (n == 0) return;
    data = new (std::nothrow) uint8_t[n]();
    if (!data) throw UserError(QStringLiteral("Grow: alloc mem error"));
    // writePos is at the end, so later appends follow the decoded bytes; readPos is 0 after Clear.
    size = capacity = writePos = n;
    for (uint32_t i = 0; i < n; ++i) {
        const int hi = hexValue(text[2 * i]);
        const int lo = hexValue(text[2 * i + 1]);
        // Stops at the first bad pair and leaves the later bytes zero: "41G2" gives size 2 with
        // bytes 41 00.
        if (hi < 0 || lo < 0) break;
        data[i] = static_cast<uint8_t>((hi << 4) | lo);
    }
}

template <class Text> bool VxBuffer::fromHexStrict(const Text &text)
{
    // The whole text is checked before Clear, so on false the buffer keeps its earlier content.
    if (text.size() % 2 != 0) return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (hexValue(text[i]) < 0) return false;
    fromHex(text);
    return true;
}

void VxBuffer::FromHex(const QString &text)
{
    fromHex(text);
}

void VxBuffer::FromHex(QByteArrayView text)
{
    fromHex(text);
}

bool VxBuffer::FromHexStrict(const QString &text)
{
    return fromHexStrict(text);
}

bool VxBuffer::FromHexStrict(QByteArrayView text)
{
    return fromHexStrict(text);
}
