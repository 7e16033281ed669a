#include "DeviceText.h"

#include "Equipamento.h"
#include "common/UserError.h"
#include "model/Variavel.h"

#include <QHash>

namespace DeviceText
{

namespace
{
void addLinhas(std::vector<Linha> &out, QHash<QPair<QString, QString>, int> &seen, const QString &grupo,
               const QString &prefix, Var::Variavel &v)
{
    if (v.GetTipo() == Var::TipoSeparador) return;
    const QString descricao = prefix + v.GetDescricao();
    const int k = ++seen[qMakePair(grupo, descricao)];
    out.push_back({grupo, k > 1 ? descricao + QStringLiteral(" #%1").arg(k) : descricao, &v});
}
} // namespace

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

QString valueText(const Var::Variavel &var)
{
    return var.GetValueAsString();
}

void setValueText(Var::Variavel &var, const QString &text)
{
    var.SetValueAsString(text);
}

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
