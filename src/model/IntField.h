#pragma once
#include "VxBuffer.h"

#include <QDomElement>
#include <cstdint>

// Whole numbers of 1, 2 or 4 bytes in either byte order, at a position of a raw block or
// in a vxconfigs stream; shared by the variables whose value is such a field.
namespace IntField
{

// "storage_size" of 1, 2 or 4; any other makes the template fail to load, since its value
// bytes would not match the entry length written before them.
uint8_t requiredStorageSize(const QDomElement &e);

void set(VxBuffer &buf, uint32_t pos, uint32_t size, bool lsb, uint32_t v);
void add(VxBuffer &buf, uint32_t size, bool lsb, uint32_t v);
// 1- and 2-byte fields are read as unsigned numbers.
uint32_t get(const VxBuffer &buf, uint32_t pos, uint32_t size, bool lsb);
uint32_t readNext(VxBuffer &buf, uint32_t size, bool lsb);

// The whole entry: tag, length and value bytes.
void addEntry(VxBuffer &buf, const QString &tag, uint32_t size, bool lsb, uint32_t v);
// True with the value when the entry exists and its length equals `size`.
bool readEntry(VxBuffer &buf, const QString &tag, uint32_t size, bool lsb, uint32_t &v);

} // namespace IntField
