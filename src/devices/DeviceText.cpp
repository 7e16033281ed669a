/*
 * Flattens a device's variables into described lines and converts each variable to and from a text
 * form. linhas walks the groups in order and hands each variable to addLinhas, which expands
 * structs recursively and numbers repeated descriptions. valueText and setValueText handle IP
 * addresses, dates and schedules themselves and pass every other type to the variable's own string
 * methods. escape and unescape undo each other for the fields of tab-separated lines.
 */
#include "DeviceText.h"

#include "Equipamento.h"
#include "common/Regional.h"
#include "common/UserError.h"
#include "model/VarDateTime.h"
#include "model/VarIP.h"
#include "model/VarProgHoraria.h"
#include "model/VarStruct.h"
#include "model/Variavel.h"

#include <QHash>
#include <QRegularExpression>

namespace DeviceText
{

namespace
{
// seen counts each (group, full description) pair across the whole device, and struct members take
// the struct's description plus " / " as their prefix, so a nested member reads "Outer / Inner /
// Campo".
void addLinhas(std::vector<Linha> &out, QHash<QPair<QString, QString>, int> &seen, const QString &grupo,
               const QString &prefix, Var::Variavel &v)
{
    if (v.GetTipo() == Var::TipoSeparador) return;
    const QString descricao = prefix + v.GetDescricao();
    if (const auto *s = dynamic_cast<const Var::VarStruct *>(&v)) {
        for (uint32_t i = 0; i < s->Count(); ++i)
            addLinhas(out, seen, grupo, descricao + QStringLiteral(" / "), s->At(i));
        return;
    }
    // A fresh hash entry starts at 0, so the first "Temp" in a group gets k = 1 and no suffix, and
    // the second becomes "Temp #2".
    const int k = ++seen[qMakePair(grupo, descricao)];
    out.push_back({grupo, k > 1 ? descricao + QStringLiteral(" #%1").arg(k) : descricao, &v});
}
} // namespace

// Each Linha points at a variable the device owns, so the list must not outlive the device's
// current groups.
std::vector<Linha> linhas(const Equipamento &device)
{
    std::vector<Linha> out;
    QHash<QPair<QString, QString>, int> seen;
    for (uint32_t g = 0; g < device.GetGroupCount(); ++g) {
        const Equipamento::GrupoVars &grupo = device.GetGroup(g);
        for (const auto &v : grupo.vars)
            addLinhas(out, seen, grupo.descricao, QString(), *v);
    }
    return out;
}

// The days byte comes out as two hex digits and hours and minutes as two decimal digits; toUpper
// only affects the hex letters, so dias 31 from 8:00 to 12:30 gives "1F:08:00-12:30".
static QString periodText(const Var::VarProgHoraria::Periodo &p)
{
    return QStringLiteral("%1:%2:%3-%4:%5")
        .arg(p.dias, 2, 16, QLatin1Char('0'))
        .arg(p.hora_ini, 2, 10, QLatin1Char('0'))
        .arg(p.min_ini, 2, 10, QLatin1Char('0'))
        .arg(p.hora_fim, 2, 10, QLatin1Char('0'))
        .arg(p.min_fim, 2, 10, QLatin1Char('0'))
        .toUpper();
}

// Only a date holding 0 is special-cased; any other date falls through to GetValueAsString. A
// schedule lists every period slot, unused zero ones included, joined by single spaces.
QString valueText(const Var::Variavel &var)
{
    if (const auto *ip = dynamic_cast<const Var::VarIP *>(&var)) return Var::VarIP::toDotted(ip->GetValue());
    if (const auto *d = dynamic_cast<const Var::VarDate *>(&var))
        if (d->GetValue() == 0) return QStringLiteral("0");
    if (const auto *p = dynamic_cast<const Var::VarProgHoraria *>(&var)) {
        QStringList periods;
        for (uint32_t i = 0; i < p->GetNumPeriodos(); ++i)
            periods << periodText(p->GetPeriodo(i));
        return periods.join(QLatin1Char(' '));
    }
    return var.GetValueAsString();
}

namespace
{
void setIp(Var::Variavel &var, const QString &text)
{
    static const QRegularExpression dotted(
        QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch m = dotted.match(text.trimmed());
    bool ok = m.hasMatch();
    for (int i = 1; ok && i <= 4; ++i)
        ok = m.captured(i).toInt() <= 255;
    if (!ok) throw UserError(QStringLiteral("Endereço IP inválido: '%1'").arg(text));
    var.SetValueAsString(text.trimmed());
}

void setSchedule(Var::VarProgHoraria &p, const QString &text)
{
    static const QRegularExpression period(
        QStringLiteral("^([0-9A-Fa-f]{2}):(\\d{1,2}):(\\d{2})-(\\d{1,2}):(\\d{2})$"));
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // More periods than slots is refused outright; fewer leave the remaining slots zero, since the
    // vector is value-initialised.
    if (uint32_t(parts.size()) > p.GetNumPeriodos())
        throw UserError(
            QStringLiteral("Programação horária '%1' tem %2 períodos; o máximo é %3")
                .arg(p.GetDescricao(), QString::number(parts.size()), QString::number(p.GetNumPeriodos())));
    std::vector<Var::VarProgHoraria::Periodo> periods(p.GetNumPeriodos());
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QRegularExpressionMatch m = period.match(parts[i]);
        // The captures are read before hasMatch is tested; on a failed match they are empty
        // strings that give 0, and the test below still throws.
        const int hi = m.captured(2).toInt(), mi = m.captured(3).toInt();
        const int hf = m.captured(4).toInt(), mf = m.captured(5).toInt();
        if (!m.hasMatch() || hi > 23 || hf > 23 || mi > 59 || mf > 59)
            throw UserError(
                QStringLiteral("Período inválido: '%1' (use DD:HH:mm-HH:mm, DD os dias em hexadecimal)")
                    .arg(parts[i]));
        periods[size_t(i)] = {uint8_t(m.captured(1).toUInt(nullptr, 16)), uint8_t(hi), uint8_t(hf),
                              uint8_t(mi), uint8_t(mf)};
    }
    // The slots are overwritten only after every part has parsed, so a bad period leaves the
    // schedule as it was.
    for (uint32_t i = 0; i < p.GetNumPeriodos(); ++i)
        p.GetPeriodo(i) = periods[i];
}
} // namespace

void setValueText(Var::Variavel &var, const QString &text)
{
    switch (var.GetTipo()) {
    case Var::TipoStruct:
        throw UserError(
            QStringLiteral("'%1' é uma estrutura: informe o valor de cada membro").arg(var.GetDescricao()));
    case Var::TipoSeparador:
        return;
    default:
        break;
    }
    // The class checks come before the generic setter so that these types get their own parsing
    // and error messages.
    if (dynamic_cast<Var::VarIP *>(&var)) return setIp(var, text);
    if (auto *p = dynamic_cast<Var::VarProgHoraria *>(&var)) return setSchedule(*p, text);
    if (dynamic_cast<Var::VarDate *>(&var)) {
        // The variable itself ignores a text it cannot read.
        if (text.trimmed() != QLatin1String("0") && !Regional::parseDate(text))
            throw UserError(QStringLiteral("Data inválida: '%1'").arg(text));
        // The trimmed text is passed, so the variable receives the same form that was just
        // checked.
        return var.SetValueAsString(text.trimmed());
    }
    // Every other type gets the text untrimmed and decides for itself whether to accept it.
    var.SetValueAsString(text);
}

// The backslash is escaped as well, so unescape can tell a literal backslash followed by "t" from
// an escaped tab.
QString escape(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (QChar c : field) {
        switch (c.unicode()) {
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString unescape(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        // A backslash that ends the field is copied as it stands rather than reading past the end.
        if (c != QLatin1Char('\\') || i + 1 == field.size()) {
            out += c;
            continue;
        }
        const QChar n = field[++i];
        switch (n.unicode()) {
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default: // not an escape we write: kept as it stands
            out += c;
            out += n;
        }
    }
    return out;
}

} // namespace DeviceText
