/*
 * Turns a device's editor values into table rows, then into CSV text that a spreadsheet can open.
 * linhas takes the rows DeviceText gives for a device and adds the network, address, model and
 * version to each one. It fills the default column from the value itself, from the matching row of
 * a template device held by Padroes, or from the variable's own default text. csv passes every
 * field through campo and joins the fields with registro. csvProjeto shares one Padroes across all
 * devices, so each template path is loaded at most once.
 */
#include "ExportaConfig.h"

#include "Projeto.h"
#include "Rede.h"
#include "devices/DeviceText.h"
#include "devices/Equipamento.h"
#include "model/ListaItens.h"
#include "model/VarLista.h"
#include "model/Variavel.h"

#include <QRegularExpression>
#include <QStringList>

namespace ExportaConfig
{

namespace
{
const QString Separador = QStringLiteral(";");
const QString FimRegistro = QStringLiteral("\r\n");

QString registro(const QStringList &campos)
{
    QStringList saida;
    saida.reserve(campos.size());
    for (const QString &c : campos)
        saida << campo(c);
    return saida.join(Separador) + FimRegistro;
}

bool numeroSimples(const QString &texto)
{
    // Accepts an optional sign, digits and an optional decimal part after a dot or comma: "-3,5"
    // matches and is left as it is, while "-A" does not.
    static const QRegularExpression numero(QStringLiteral("^[+-]?[0-9]+([.,][0-9]+)?$"));
    return numero.match(texto).hasMatch();
}
} // namespace

QString textoValor(const Var::Variavel &var)
{
    if (const auto *lista = dynamic_cast<const Var::VarLista *>(&var)) {
        bool ok = false;
        const qlonglong valor = var.GetValueAsString().toLongLong(&ok);
        // When the text is not an integer or there is no list, the code falls through to
        // DeviceText's text.
        if (const Lista::ListaItens *itens = lista->GetLista(); ok && itens) {
            // Walks from the last item down, so when two items share a value the later one's
            // description wins. Only the low 32 bits of each side are compared.
            for (uint32_t i = itens->Count(); i-- > 0;)
                if (static_cast<uint32_t>(itens->At(i).valor) == static_cast<uint32_t>(valor))
                    return itens->At(i).descricao;
        }
    }
    return DeviceText::valueText(var);
}

QString nomeRede(const Rede &rede)
{
    return rede.nome.isEmpty() ? rede.desc : rede.nome;
}

QString endereco(const Equipamento &equip)
{
    return equip.hasAddress ? equip.end_string : QStringLiteral("Sem endereço");
}

Padroes::Padroes() = default;
Padroes::~Padroes() = default;

const Equipamento *Padroes::de(const Equipamento &equip)
{
    const QString caminho = equip.TemplatePath();
    auto it = m_porTemplate.find(caminho);
    if (it == m_porTemplate.end()) {
        auto padrao = std::make_unique<Equipamento>();
        // A failed or empty path is stored as null as well, so a template that cannot load is
        // tried once and de keeps returning null for it.
        if (caminho.isEmpty() || !padrao->LoadTemplate(caminho, true)) padrao.reset();
        it = m_porTemplate.emplace(caminho, std::move(padrao)).first;
    }
    return it->second.get();
}

std::vector<Linha> linhas(const Rede &rede, const Equipamento &equip, Padroes &padroes)
{
    std::vector<Linha> saida;
    // A damaged device gives no rows at all.
    if (equip.Danificado()) return saida;
    const std::vector<DeviceText::Linha> valores = DeviceText::linhas(equip);
    // The same template gives the same rows in the same order.
    const Equipamento *padrao = padroes.de(equip);
    std::vector<DeviceText::Linha> padroesLinhas;
    if (padrao) padroesLinhas = DeviceText::linhas(*padrao);
    // Rows are paired by index only when both lists have the same length. Each pair must also have
    // matching descriptions; otherwise the variable's default text is used.
    const bool emPar = padroesLinhas.size() == valores.size();
    for (size_t i = 0; i < valores.size(); ++i) {
        const DeviceText::Linha &l = valores[i];
        Linha linha;
        linha.rede = nomeRede(rede);
        linha.endereco = endereco(equip);
        linha.modelo = equip.nome_equip;
        linha.versao = QString::number(equip.v_dados);
        linha.grupo = l.grupo;
        linha.descricao = l.descricao;
        linha.valor = textoValor(*l.var);
        linha.unidade = l.var->GetUnidade();
        linha.alterado = !l.var->IsDefault();
        // An unchanged value is its own default, so no template lookup is needed.
        if (!linha.alterado)
            linha.padrao = linha.valor;
        else if (emPar && padroesLinhas[i].descricao == l.descricao)
            linha.padrao = textoValor(*padroesLinhas[i].var);
        else
            linha.padrao = l.var->GetDefaultText();
        saida.push_back(std::move(linha));
    }
    return saida;
}

std::vector<Linha> linhas(const Rede &rede, const Equipamento &equip)
{
    // A fresh Padroes for each call, so the template is loaded again every time.
    Padroes padroes;
    return linhas(rede, equip, padroes);
}

QString campo(const QString &texto)
{
    QString c = texto;
    // "=SUM(A1)" becomes "'=SUM(A1)", while "-12.5" is left alone. The apostrophe goes in before
    // quoting, so it ends up inside the quotes.
    if (!c.isEmpty() && QStringLiteral("=+-@").contains(c.front()) && !numeroSimples(c))
        c.prepend(QLatin1Char('\''));
    if (c.contains(QLatin1Char(';')) || c.contains(QLatin1Char('"')) || c.contains(QLatin1Char('\n')) ||
        c.contains(QLatin1Char('\r')))
        c = QLatin1Char('"') + c.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return c;
}

QByteArray csv(const std::vector<Linha> &linhas)
{
    QString texto = registro({QStringLiteral("Rede"), QStringLiteral("Endereço"), QStringLiteral("Modelo"),
                              QStringLiteral("Versão"), QStringLiteral("Grupo"), QStringLiteral("Descrição"),
                              QStringLiteral("Valor"), QStringLiteral("Unidade"), QStringLiteral("Padrão"),
                              QStringLiteral("Alterado")});
    for (const Linha &l : linhas)
        texto += registro({l.rede, l.endereco, l.modelo, l.versao, l.grupo, l.descricao, l.valor, l.unidade,
                           l.padrao, l.alterado ? QStringLiteral("Sim") : QStringLiteral("Não")});
    return QByteArray("\xEF\xBB\xBF") + texto.toUtf8();
}

QByteArray csvEquip(const Rede &rede, const Equipamento &equip)
{
    return csv(linhas(rede, equip));
}

QByteArray csvProjeto(const Projeto &projeto, QStringList *danificados)
{
    std::vector<Linha> todas;
    // Shared by all networks, so devices of one template reuse one loaded default device.
    Padroes padroes;
    for (int r = 0; r < projeto.Count(); ++r) {
        const Rede &rede = *projeto.At(r);
        for (uint32_t i = 0; i < rede.equips.Count(); ++i) {
            const Equipamento &equip = *rede.equips.At(i);
            // Damaged devices are named here even though linhas adds no rows for them.
            if (equip.Danificado() && danificados)
                danificados->append(QStringLiteral("%1 (%2)").arg(equip.nome_equip, endereco(equip)));
            std::vector<Linha> deste = linhas(rede, equip, padroes);
            std::move(deste.begin(), deste.end(), std::back_inserter(todas));
        }
    }
    return csv(todas);
}

} // namespace ExportaConfig
