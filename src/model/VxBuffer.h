#pragma once
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// Growable byte buffer through which every device data block passes: positional access
// for fixed-size ("raw") blocks, a stream of named entries for "vxconfigs" blocks, and the
// hexadecimal text form kept in project files. Every access is bounds-checked.
class VxBuffer
{
public:
    VxBuffer();
    // Takes over an array allocated with new[]; the buffer releases it.
    VxBuffer(uint8_t *bytes, uint32_t n);
    // n zeroed bytes.
    explicit VxBuffer(uint32_t n);
    ~VxBuffer();

    VxBuffer(const VxBuffer &) = delete;
    VxBuffer &operator=(const VxBuffer &) = delete;

    void Clear();
    uint32_t GetSize() const { return size; }
    uint32_t GetCapacity() const { return capacity; }
    const uint8_t *GetData() const { return data; }
    uint8_t *GetData() { return data; }
    uint32_t GetReadPos() const { return readPos; }
    uint32_t GetWritePos() const { return writePos; }
    void Rewind() { readPos = 0; }
    void Grow();

    // Single bytes.
    uint8_t GetU8(uint32_t pos) const;
    void SetU8(uint32_t pos, uint8_t b);
    uint8_t ReadNext();
    void AddU8(uint8_t b)
    {
        if (index) DropIndex();
        if (writePos >= capacity) Grow();
        data[writePos++] = b;
        if (size < capacity) ++size;
    }

    // Typed values; LE = least significant byte first, BE = most significant first.
    void AddS8(int8_t v) { AddU8(static_cast<uint8_t>(v)); }
    void SetS8(uint32_t pos, int8_t v) { SetU8(pos, static_cast<uint8_t>(v)); }
    int8_t GetS8(uint32_t pos) const { return static_cast<int8_t>(GetU8(pos)); }
    int8_t ReadNextS8() { return static_cast<int8_t>(ReadNext()); }

    void AddU16LE(uint16_t v);
    void AddU16BE(uint16_t v);
    void SetU16LE(uint32_t pos, uint16_t v);
    void SetU16BE(uint32_t pos, uint16_t v);
    uint16_t GetU16LE(uint32_t pos) const;
    uint16_t GetU16BE(uint32_t pos) const;
    uint16_t ReadNextU16LE();
    uint16_t ReadNextU16BE();

    void AddS16LE(int16_t v) { AddU16LE(static_cast<uint16_t>(v)); }
    void AddS16BE(int16_t v) { AddU16BE(static_cast<uint16_t>(v)); }
    void SetS16LE(uint32_t pos, int16_t v) { SetU16LE(pos, static_cast<uint16_t>(v)); }
    void SetS16BE(uint32_t pos, int16_t v) { SetU16BE(pos, static_cast<uint16_t>(v)); }
    int16_t GetS16LE(uint32_t pos) const { return static_cast<int16_t>(GetU16LE(pos)); }
    int16_t GetS16BE(uint32_t pos) const { return static_cast<int16_t>(GetU16BE(pos)); }
    int16_t ReadNextS16LE() { return static_cast<int16_t>(ReadNextU16LE()); }
    int16_t ReadNextS16BE() { return static_cast<int16_t>(ReadNextU16BE()); }

    void AddU32LE(uint32_t v);
    void AddU32BE(uint32_t v);
    void SetU32LE(uint32_t pos, uint32_t v);
    void SetU32BE(uint32_t pos, uint32_t v);
    uint32_t GetU32LE(uint32_t pos) const;
    uint32_t GetU32BE(uint32_t pos) const;
    uint32_t ReadNextU32LE();
    uint32_t ReadNextU32BE();

    void AddS32LE(int32_t v) { AddU32LE(static_cast<uint32_t>(v)); }
    void AddS32BE(int32_t v) { AddU32BE(static_cast<uint32_t>(v)); }
    void SetS32LE(uint32_t pos, int32_t v) { SetU32LE(pos, static_cast<uint32_t>(v)); }
    void SetS32BE(uint32_t pos, int32_t v) { SetU32BE(pos, static_cast<uint32_t>(v)); }
    int32_t GetS32LE(uint32_t pos) const { return static_cast<int32_t>(GetU32LE(pos)); }
    int32_t GetS32BE(uint32_t pos) const { return static_cast<int32_t>(GetU32BE(pos)); }
    int32_t ReadNextS32LE() { return static_cast<int32_t>(ReadNextU32LE()); }
    int32_t ReadNextS32BE() { return static_cast<int32_t>(ReadNextU32BE()); }

    void AddF32LE(float v);
    void AddF32BE(float v);
    void SetF32LE(uint32_t pos, float v);
    void SetF32BE(uint32_t pos, float v);
    float GetF32LE(uint32_t pos) const;
    float GetF32BE(uint32_t pos) const;
    float ReadNextF32LE();
    float ReadNextF32BE();

    // The vxconfigs stream.
    void AddString(const QString &text);
    QString ReadString();
    void AddLength(uint32_t n);
    uint32_t ReadLength();
    void Skip(uint32_t n);
    bool FindEntry(const QString &name);
    // One walk over the entries, noting where each of these names first appears, so that the
    // FindEntry calls of a whole decode cost one pass instead of one pass each. FindEntry
    // answers exactly as its scan from the start would; any change to the bytes drops the index.
    void IndexEntries(const std::vector<QString> &names);
    // The names a decode looks up, prepared once and shared by every decode of one template.
    class EntryNames;
    static std::shared_ptr<const EntryNames> PrepareNames(const std::vector<QString> &names);
    void IndexEntries(std::shared_ptr<const EntryNames> names);
    // The next FindEntry most likely asks for the name in this slot of the prepared names: it
    // then needs no hashing. Any other name is looked up as usual.
    void ExpectEntry(uint32_t slot);
    void DropIndex();

    void AddBuffer(VxBuffer &src);
    void AddFrom(VxBuffer &src, uint32_t n);

    QString ToHex() const;
    // Appends the same text as Latin-1 bytes.
    void AppendHex(QByteArray &out) const;
    // On an empty buffer: converts pairs of hex digits from the start, stopping at the first
    // pair that is not two digits; size is length / 2 and unconverted bytes are zero.
    void FromHex(const QString &text);
    // The same from Latin-1 text.
    void FromHex(QByteArrayView text);
    // Strict form for callers that must refuse bad text: true only when the whole text is
    // pairs of hex digits (the buffer is then filled as by FromHex).
    bool FromHexStrict(const QString &text);
    bool FromHexStrict(QByteArrayView text);

private:
    struct EntryIndex;
    bool scanForEntry(const QString &name);
    template <class Text> void fromHex(const Text &text);
    template <class Text> bool fromHexStrict(const Text &text);

    std::unique_ptr<EntryIndex> index;
    uint32_t size = 0;
    uint32_t capacity = 0;
    uint8_t *data = nullptr;
    uint32_t readPos = 0;
    uint32_t writePos = 0;
};
