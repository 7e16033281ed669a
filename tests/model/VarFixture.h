#pragma once
// Small helpers shared by the variable tests: build a variable from template text and
// express buffers as hexadecimal text.
#include "common/UserError.h"
#include "devices/Equipamento.h"
#include "model/CriaVariavel.h"
#include "model/Variavel.h"
#include "model/VxBuffer.h"

#include <QDomDocument>
#include <QTest>
#include <functional>
#include <memory>

namespace VarFixture
{

inline std::unique_ptr<Var::Variavel> build(Equipamento &equipamento, const QString &xml)
{
    QDomDocument doc;
    if (!doc.setContent(xml)) qFatal("bad fixture: %s", qPrintable(xml));
    return CriaVariavel(equipamento, doc.documentElement());
}

// The message of the UserError the call raises, or an empty text when it raises none.
inline QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const UserError &e) {
        return e.message();
    }
    return QString();
}

inline QString hexOf(const VxBuffer &buf)
{
    return buf.ToHex();
}

// Hex texts may hold spaces between bytes for reading.

// A vxconfigs stream holding the given bytes (hex) as its entries.
inline void fillStream(VxBuffer &stream, const QString &entriesHex)
{
    stream.AddString(QStringLiteral("__VXCONFIGS_START"));
    VxBuffer entries;
    entries.FromHex(QString(entriesHex).remove(QLatin1Char(' ')));
    stream.AddBuffer(entries);
    stream.AddString(QStringLiteral("__VXCONFIGS_END"));
}

// The hex of a whole entry: name, zero byte, then the given length and value bytes.
inline QString entryHex(const QString &tag, const QString &lengthAndValueHex)
{
    VxBuffer b;
    b.AddString(tag);
    return b.ToHex() + QString(lengthAndValueHex).remove(QLatin1Char(' '));
}

// What SaveToBuffer appends, in hex.
inline QString savedEntry(const Var::Variavel &var)
{
    VxBuffer b;
    var.SaveToBuffer(b);
    return b.ToHex();
}

} // namespace VarFixture
