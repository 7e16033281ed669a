/*
 * Builds the project report as one HTML string and renders it to PDF. html writes the cover table,
 * then one heading and device list per network. After that, equipamento adds one section per
 * device: each starts on a new page and turns ExportaConfig::linhas into one table per group.
 * Every project-supplied text passes through e before it enters the markup. pdf lays that HTML
 * onto A4 pages of a PDF writer that writes into an in-memory buffer.
 */
#include "RelatorioProjeto.h"

#include "common/Regional.h"
#include "devices/Equipamento.h"
#include "project/ExportaConfig.h"
#include "project/Projeto.h"
#include "project/Rede.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

namespace RelatorioProjeto
{

namespace
{
// Escaping here means a name containing < or & shows as written instead of being read as markup.
QString e(const QString &texto)
{
    return texto.toHtmlEscaped();
}

// Callers pass the changed flag as negrito for the description and value cells only, which is how
// values differing from the default appear in bold.
QString celula(const QString &texto, bool negrito, const char *tag = "td")
{
    const QString conteudo = negrito ? QStringLiteral("<b>%1</b>").arg(e(texto)) : e(texto);
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), conteudo);
}

QString linhaIdent(const QString &rotulo, const QString &valor)
{
    return QStringLiteral("<tr><td class=\"rot\">%1</td><td>%2</td></tr>").arg(e(rotulo), e(valor));
}

// The heading's page-break style puts every device on a page of its own. A damaged device shows
// only its identification and the reason, with no values table.
QString equipamento(const Rede &rede, const Equipamento &equip, ExportaConfig::Padroes &padroes)
{
    QString h = QStringLiteral("<h2 style=\"page-break-before: always\">%1 — %2</h2>")
                    .arg(e(equip.nome_equip), e(ExportaConfig::endereco(equip)));
    h += QStringLiteral("<table class=\"ident\" cellspacing=\"0\" cellpadding=\"3\">");
    h += linhaIdent(QStringLiteral("Rede"), ExportaConfig::nomeRede(rede));
    h += linhaIdent(QStringLiteral("Endereço"), ExportaConfig::endereco(equip));
    h += linhaIdent(QStringLiteral("Modelo"), equip.nome_equip);
    h += linhaIdent(QStringLiteral("Versão dos dados"), QString::number(equip.v_dados));
    if (!equip.local.isEmpty()) h += linhaIdent(QStringLiteral("Local"), equip.local);
    h += QStringLiteral("</table>");
    if (equip.Danificado()) {
        h += QStringLiteral("<p><b>Dados danificados:</b> %1</p>").arg(e(equip.MotivoDanificado()));
        return h;
    }
    // A table is opened whenever a line's group differs from the previous line's group, so only
    // consecutive lines share a table. For example, groups A, A, B, A give three tables, and A
    // gets two headings.
    QString grupo;
    bool aberta = false;
    for (const ExportaConfig::Linha &l : ExportaConfig::linhas(rede, equip, padroes)) {
        if (!aberta || l.grupo != grupo) {
            if (aberta) h += QStringLiteral("</table>");
            grupo = l.grupo;
            aberta = true;
            h += QStringLiteral(
                     "<h3>%1</h3><table class=\"valores\" width=\"100%\" cellspacing=\"0\" "
                     "cellpadding=\"3\"><tr><th width=\"40%\">Descrição</th><th width=\"24%\">Valor</th>"
                     "<th width=\"12%\">Unidade</th><th width=\"24%\">Padrão</th></tr>")
                     .arg(e(grupo));
        }
        h += QStringLiteral("<tr>") + celula(l.descricao, l.alterado) + celula(l.valor, l.alterado) +
             celula(l.unidade, false) + celula(l.padrao, false) + QStringLiteral("</tr>");
    }
    // Closes the last table. A device with no lines gets no table at all, only its identification.
    if (aberta) h += QStringLiteral("</table>");
    return h;
}
} // namespace

QString html(const Projeto &projeto, const QString &arquivoProjeto, const QDateTime &quando)
{
    // The device total is summed over all networks for the cover.
    int equips = 0;
    for (int r = 0; r < projeto.Count(); ++r)
        equips += static_cast<int>(projeto.At(r)->equips.Count());
    // An unsaved project gets a fixed caption. Otherwise only the file name is shown, without its
    // folder.
    const QString nome =
        arquivoProjeto.isEmpty() ? QStringLiteral("Projeto não salvo") : QFileInfo(arquivoProjeto).fileName();
    QString h = QStringLiteral(
        "<html><head><style>"
        "h1 { font-size: 20pt; color: #ff8040; } h2 { font-size: 14pt; color: #ff8040; }"
        "h3 { font-size: 11pt; margin-top: 10px; } th { background-color: #e8e8e8; text-align: left; }"
        "table.valores td, table.valores th { border: 1px solid #c0c0c0; } td.rot { color: #606060; }"
        "</style></head><body>");
    h += QStringLiteral("<h1>Relatório do projeto</h1>");
    h += QStringLiteral("<table cellpadding=\"4\">");
    h += linhaIdent(QStringLiteral("Projeto"), nome);
    h += linhaIdent(QStringLiteral("Data"), Regional::formatDate(quando.date(), true) + QStringLiteral(" ") +
                                                Regional::formatTime(quando.time(), false));
    h += linhaIdent(QStringLiteral("Redes"), QString::number(projeto.Count()));
    h += linhaIdent(QStringLiteral("Equipamentos"), QString::number(equips));
    h += QStringLiteral("</table>");
    h += QStringLiteral("<p>Valores diferentes do padrão do modelo aparecem em <b>negrito</b>.</p>");
    // The summary keeps the project's order of networks and devices. A network without devices
    // gets an empty list.
    for (int r = 0; r < projeto.Count(); ++r) {
        const Rede &rede = *projeto.At(r);
        h += QStringLiteral("<h3>%1</h3><ul>").arg(e(ExportaConfig::nomeRede(rede)));
        for (uint32_t i = 0; i < rede.equips.Count(); ++i) {
            const Equipamento &equip = *rede.equips.At(i);
            // The parentheses are added before escaping. Escaping the whole " (local)" gives the
            // same result as escaping only the name.
            const QString local =
                equip.local.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(equip.local);
            h += QStringLiteral("<li>%1 — %2%3</li>")
                     .arg(e(equip.nome_equip), e(ExportaConfig::endereco(equip)), e(local));
        }
        h += QStringLiteral("</ul>");
    }
    // The same Padroes object is passed to every device section of the report.
    ExportaConfig::Padroes padroes;
    for (int r = 0; r < projeto.Count(); ++r) {
        const Rede &rede = *projeto.At(r);
        for (uint32_t i = 0; i < rede.equips.Count(); ++i)
            h += equipamento(rede, *rede.equips.At(i), padroes);
    }
    return h + QStringLiteral("</body></html>");
}

QByteArray pdf(const Projeto &projeto, const QString &arquivoProjeto, const QDateTime &quando)
{
    QByteArray bytes;
    QBuffer saida(&bytes);
    saida.open(QIODevice::WriteOnly);
    {
        QPdfWriter escritor(&saida);
        escritor.setTitle(QStringLiteral("Relatório do projeto"));
        escritor.setCreator(QStringLiteral("Tavix"));
        // 300 dots per inch on A4 portrait, with 15-millimetre margins on every side.
        escritor.setResolution(300);
        escritor.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                           QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        QTextDocument doc;
        QFont fonte(QStringLiteral("Arial"));
        fonte.setPointSize(9);
        // This 9-point font applies to text without a size of its own; the headings get their
        // point sizes from the style sheet.
        doc.setDefaultFont(fonte);
        doc.setHtml(html(projeto, arquivoProjeto, quando));
        // Without a page size of its own the document is laid out on the writer's pages and
        // numbered at their foot.
        doc.print(&escritor);
    }
    return bytes;
}

} // namespace RelatorioProjeto
