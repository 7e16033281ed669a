#pragma once
#include <QByteArray>
#include <QIODevice>

// Reads up to maxBytes + 1 bytes, so a caller sees a file over its cap (or one that grew while
// being read) by the size. Grows with what arrives instead of reserving the whole cap at once,
// which costs the cap's size in memory for every small file.
inline QByteArray readCapped(QIODevice &device, qint64 maxBytes)
{
    constexpr qint64 chunk = 64 * 1024;
    QByteArray data;
    const qint64 size = device.size();
    if (size > 0 && size <= maxBytes) data.reserve(qsizetype(size) + 1);
    while (data.size() <= maxBytes) {
        const QByteArray part = device.read(qMin(chunk, maxBytes + 1 - qint64(data.size())));
        if (part.isEmpty()) break;
        data += part;
    }
    return data;
}
