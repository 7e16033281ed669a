/*
 * Turns template attributes into strings, unsigned and signed 32-bit numbers and truth values, for
 * both DOM elements and stream-reader attributes. Each converter first gets the text through
 * required, which raises for an absent attribute. It then parses the text and calls throwInvalid
 * with the raw text when parsing fails or the number falls outside the target range. The optional
 * forms convert only when the attribute is present, so a present but bad value still raises
 * instead of taking the fallback.
 */
#include "TemplateAttrs.h"

#include "common/Regional.h"
#include "common/UserError.h"

namespace TemplateAttrs
{

void throwMissing(const QString &name)
{
    throw UserError(QStringLiteral("Atributo '%1' ausente").arg(name));
}

void throwInvalid(const QString &name, const QString &value)
{
    throw UserError(QStringLiteral("Atributo '%1' inválido: '%2'").arg(name, value));
}

QString required(const QDomElement &e, const QString &name)
{
    if (!e.hasAttribute(name)) throwMissing(name);
    return e.attribute(name);
}

static uint32_t toU32(const QString &name, const QString &text)
{
    const auto v = Regional::parseInteger(text);
    // The range is checked on the 64-bit parse before the narrowing cast, so "-1" and "4294967296"
    // both raise instead of wrapping.
    if (!v || *v < 0 || *v > static_cast<qint64>(UINT32_MAX)) throwInvalid(name, text);
    return static_cast<uint32_t>(*v);
}

uint32_t requiredU32(const QDomElement &e, const QString &name)
{
    return toU32(name, required(e, name));
}

QString required(const QXmlStreamAttributes &a, const QString &name)
{
    if (!a.hasAttribute(name)) throwMissing(name);
    return a.value(name).toString();
}

uint32_t requiredU32(const QXmlStreamAttributes &a, const QString &name)
{
    return toU32(name, required(a, name));
}

uint32_t optionalU32(const QDomElement &e, const QString &name, uint32_t fallback)
{
    return e.hasAttribute(name) ? toU32(name, e.attribute(name)) : fallback;
}

int32_t requiredS32(const QDomElement &e, const QString &name)
{
    const QString text = required(e, name);
    const auto v = Regional::parseInteger(text);
    // "2147483648" raises; "-2147483648" passes.
    if (!v || *v < INT32_MIN || *v > INT32_MAX) throwInvalid(name, text);
    return static_cast<int32_t>(*v);
}

static bool toBool(const QString &name, const QString &text)
{
    // Trimmed so " True " counts, but the error message still shows the untrimmed text.
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    const auto v = Regional::parseInteger(t);
    if (!v) throwInvalid(name, text);
    // Any nonzero number is true, so "2" and "-1" both give true.
    return *v != 0;
}

bool requiredBool(const QDomElement &e, const QString &name)
{
    return toBool(name, required(e, name));
}

bool optionalBool(const QDomElement &e, const QString &name, bool fallback)
{
    return e.hasAttribute(name) ? toBool(name, e.attribute(name)) : fallback;
}

QString describe(const QDomElement &e)
{
    return QStringLiteral("<%1> (linha %2)").arg(e.tagName(), QString::number(e.lineNumber()));
}

} // namespace TemplateAttrs
