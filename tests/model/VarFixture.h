#pragma once
// Small helpers shared by the variable and buffer tests: build a variable from template
// text, catch its user message, and express buffers and vxconfigs streams as hexadecimal.
// Hex texts may hold spaces between bytes for reading.
#include "common/UserError.h"
#include "devices/Equipamento.h"
#include "model/CriaVariavel.h"
#include "model/Variavel.h"
#include "model/VxBuffer.h"

#include <QDomDocument>
#include <QLocale>
#include <QTest>
#include <functional>
#include <memory>

namespace VarFixture
{

inline QString spaceless(const QString &hex)
{
    return QString(hex).remove(QLatin1Char(' '));
}

// The element <var attrs/>, kept alive by `doc`.
inline QDomElement element(QDomDocument &doc, const QString &attrs)
{
    if (!doc.setContent(QStringLiteral("<var %1/>").arg(attrs))) qFatal("bad fixture: %s", qPrintable(attrs));
    return doc.documentElement();
}

// The variable a whole element declares, built with `equipamento` (its item lists).
inline std::unique_ptr<Var::Variavel> build(Equipamento &equipamento, const QString &xml)
{
    QDomDocument doc;
    if (!doc.setContent(xml)) qFatal("bad fixture: %s", qPrintable(xml));
    return CriaVariavel(equipamento.BuscaListas(), doc.documentElement());
}

// The variable <var attrs/> declares, built with a device of its own; null for a "tipo"
// outside the table.
inline std::unique_ptr<Var::Variavel> build(const QString &attrs)
{
    QDomDocument doc;
    return CriaVariavel({}, element(doc, attrs));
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

// A buffer holding the bytes of a hex text, read position at 0, write position at the end.
inline std::unique_ptr<VxBuffer> bufferOf(const QString &hex)
{
    auto buf = std::make_unique<VxBuffer>();
    buf->FromHex(spaceless(hex));
    return buf;
}

// A raw block of n bytes, all FF, so bytes a variable leaves untouched show.
inline std::unique_ptr<VxBuffer> block(uint32_t n)
{
    auto buf = std::make_unique<VxBuffer>(n);
    for (uint32_t i = 0; i < n; ++i)
        buf->SetU8(i, 0xFF);
    return buf;
}

// The hex of a whole entry: name, zero byte, then the given length and value bytes.
inline QString entryHex(const QString &tag, const QString &lengthAndValueHex)
{
    VxBuffer b;
    b.AddString(tag);
    return b.ToHex() + spaceless(lengthAndValueHex);
}

// Appends to `stream` a vxconfigs stream holding the given entries (hex).
inline void fillStream(VxBuffer &stream, const QString &entriesHex)
{
    stream.AddString(QStringLiteral("__VXCONFIGS_START"));
    VxBuffer entries;
    entries.FromHex(spaceless(entriesHex));
    stream.AddBuffer(entries);
    stream.AddString(QStringLiteral("__VXCONFIGS_END"));
}

// A new vxconfigs stream holding the given entries (hex).
inline std::unique_ptr<VxBuffer> stream(const QString &entriesHex)
{
    auto buf = std::make_unique<VxBuffer>();
    fillStream(*buf, entriesHex);
    return buf;
}

// What SaveToBuffer appends, in hex.
inline QString savedEntry(const Var::Variavel &var)
{
    VxBuffer b;
    var.SaveToBuffer(b);
    return b.ToHex();
}

// `expected` is the message SetValueAsString(text) raises or, when it raises none, the text
// the variable then shows; a refused text leaves the shown text as it was.
inline void checkSetText(Var::Variavel &var, const QString &text, const QString &expected)
{
    const QString before = var.GetValueAsString();
    const QString error = errorOf([&] { var.SetValueAsString(text); });
    QCOMPARE(error.isEmpty() ? var.GetValueAsString() : error, expected);
    if (!error.isEmpty()) QCOMPARE(var.GetValueAsString(), before);
}

// Runs a test row under another locale and restores the test's own afterwards.
class LocaleScope
{
public:
    explicit LocaleScope(const QString &name) { QLocale::setDefault(QLocale(name)); }
    ~LocaleScope() { QLocale::setDefault(QLocale(QStringLiteral("pt_BR"))); }
    LocaleScope(const LocaleScope &) = delete;
    LocaleScope &operator=(const LocaleScope &) = delete;
};

} // namespace VarFixture
