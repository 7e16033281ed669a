/*
 * Reads and writes 1-, 2- or 4-byte unsigned fields in either byte order. Fields can be set or
 * read in place at a position of a VxBuffer, or appended and read back in sequence as tagged
 * entries. Any size other than 1 or 2 is handled as 4 bytes, so sizes must first pass
 * requiredStorageSize.
 */
#include "IntField.h"

#include "TemplateAttrs.h"

namespace IntField
{

uint8_t requiredStorageSize(const QDomElement &e)
{
    const QString name = QStringLiteral("storage_size");
    const uint32_t size = TemplateAttrs::requiredU32(e, name);
    // For example, storage_size 3 reaches throwInvalid, and the template does not load.
    if (size != 1 && size != 2 && size != 4) TemplateAttrs::throwInvalid(name, e.attribute(name));
    return static_cast<uint8_t>(size);
}

void set(VxBuffer &buf, uint32_t pos, uint32_t size, bool lsb, uint32_t v)
{
    // Only the low bytes of v are written. For example, 0x1234 with size 1 stores 0x34.
    if (size == 1)
        buf.SetU8(pos, static_cast<uint8_t>(v));
    else if (size == 2)
        lsb ? buf.SetU16LE(pos, static_cast<uint16_t>(v)) : buf.SetU16BE(pos, static_cast<uint16_t>(v));
    else
        lsb ? buf.SetU32LE(pos, v) : buf.SetU32BE(pos, v);
}

void add(VxBuffer &buf, uint32_t size, bool lsb, uint32_t v)
{
    if (size == 1)
        buf.AddU8(static_cast<uint8_t>(v));
    else if (size == 2)
        lsb ? buf.AddU16LE(static_cast<uint16_t>(v)) : buf.AddU16BE(static_cast<uint16_t>(v));
    else
        lsb ? buf.AddU32LE(v) : buf.AddU32BE(v);
}

uint32_t get(const VxBuffer &buf, uint32_t pos, uint32_t size, bool lsb)
{
    if (size == 1) return buf.GetU8(pos);
    if (size == 2) return lsb ? buf.GetU16LE(pos) : buf.GetU16BE(pos);
    return lsb ? buf.GetU32LE(pos) : buf.GetU32BE(pos);
}

uint32_t readNext(VxBuffer &buf, uint32_t size, bool lsb)
{
    if (size == 1) return buf.ReadNext();
    if (size == 2) return lsb ? buf.ReadNextU16LE() : buf.ReadNextU16BE();
    return lsb ? buf.ReadNextU32LE() : buf.ReadNextU32BE();
}

void addEntry(VxBuffer &buf, const QString &tag, uint32_t size, bool lsb, uint32_t v)
{
    buf.AddString(tag);
    // The length goes before the value bytes, so readEntry can check it before reading them.
    buf.AddLength(size);
    add(buf, size, lsb, v);
}

bool readEntry(VxBuffer &buf, const QString &tag, uint32_t size, bool lsb, uint32_t &v)
{
    // A missing tag or a different length returns false and leaves v unchanged.
    if (!buf.FindEntry(tag) || buf.ReadLength() != size) return false;
    v = readNext(buf, size, lsb);
    return true;
}

} // namespace IntField
