#pragma once
#include <QString>
#include <vector>

class Equipamento;
namespace Var
{
class Variavel;
}

// The text forms of a device's values for tools and data conversion: every value has one,
// and what it gives back, its setter takes again. An IP address is dotted, a date that holds
// no date is "0", a schedule is its periods ("1F:08:00-12:30 00:00-00:00 ..."); everything
// else is the variable's own text.
namespace DeviceText
{

// One value of a device: struct members are listed one by one, described as
// "Struct / Membro"; the k-th (k >= 2) value with the same group and description gets " #k".
struct Linha {
    QString grupo;
    QString descricao;
    Var::Variavel *var = nullptr;
};

// Every value in group order; headings and structs themselves are left out.
std::vector<Linha> linhas(const Equipamento &device);

QString valueText(const Var::Variavel &var);
// Raises UserError with the variable's own message when it refuses the text, and for a
// text the variable would silently ignore (a date or schedule that does not parse).
void setValueText(Var::Variavel &var, const QString &text);

// Fields of tab-separated lines: tab, CR, LF and backslash as \t, \r, \n, \\.
QString escape(const QString &field);
QString unescape(const QString &field);

} // namespace DeviceText
