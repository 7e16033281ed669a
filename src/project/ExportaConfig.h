#pragma once
#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <vector>

class Equipamento;
class Projeto;
class Rede;
namespace Var
{
class Variavel;
}

// A device's configuration as a table for people: the CSV that spreadsheets open directly and
// the rows of the printed report. Values and defaults are the texts the editor pages show.
namespace ExportaConfig
{

struct Linha {
    QString rede;
    QString endereco;
    QString modelo;
    QString versao;
    QString grupo;
    QString descricao;
    QString valor;
    QString unidade;
    QString padrao;
    bool alterado = false;
};

// The value as a person reads it: a list entry by its description, an address dotted, a
// schedule by its periods; otherwise the variable's own text.
QString textoValor(const Var::Variavel &var);
// The network as the tree names it, and the device's address ("Sem endereço" without one).
QString nomeRede(const Rede &rede);
QString endereco(const Equipamento &equip);

// Devices of each template holding their defaults, loaded once, for the "Padrão" column.
class Padroes
{
public:
    Padroes();
    ~Padroes();
    // A device of the same template with its defaults; null when the template cannot be loaded.
    const Equipamento *de(const Equipamento &equip);

private:
    std::map<QString, std::unique_ptr<Equipamento>> m_porTemplate;
};

// Every value of a device (struct members one by one, headings left out). A damaged device
// has none: its values are its template's defaults.
std::vector<Linha> linhas(const Rede &rede, const Equipamento &equip, Padroes &padroes);
std::vector<Linha> linhas(const Rede &rede, const Equipamento &equip);

// One field: quoted when it holds the separator, a quote or a line break; a text that a
// spreadsheet would run as a formula gets a leading apostrophe.
QString campo(const QString &texto);
// UTF-8 with a byte order mark, ";" between fields, CRLF after every record, a header first.
QByteArray csv(const std::vector<Linha> &linhas);
QByteArray csvEquip(const Rede &rede, const Equipamento &equip);
// Every device of every network; the damaged ones are named in *danificados when given.
QByteArray csvProjeto(const Projeto &projeto, QStringList *danificados = nullptr);

} // namespace ExportaConfig
