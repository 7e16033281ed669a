// Comparing the project with the devices, and the history of blocks written to a device.
#include "RedesModel.h"
#include "TMainForm.h"
#include "comm/Operacoes.h"
#include "comm/OperacoesThread.h"
#include "common/Guard.h"
#include "devices/Comparacao.h"
#include "devices/DeviceText.h"
#include "devices/Equipamento.h"
#include "devices/Historico.h"
#include "devices/ListaEquips.h"
#include "devices/ListaTemplatesGlobal.h"
#include "dialogs/Mensagens.h"
#include "dialogs/TJanelaComparacao.h"
#include "dialogs/TJanelaHistorico.h"
#include "dialogs/TJanelaOperacoes.h"
#include "model/VxBuffer.h"
#include "project/Rede.h"

#include <QScopeGuard>
#include <cstring>

namespace
{
QString nomeDoEquip(const Equipamento &e)
{
    // Uses the textual address, or the numeric one when the text is empty; example: a device "CT"
    // at 12 with no text gives "CT (12)".
    return QStringLiteral("%1 (%2)").arg(e.nome_equip,
                                         e.end_string.isEmpty() ? QString::number(e.end) : e.end_string);
}

// A device of the template at `caminho` holding `bloco`; null with *erro when it does not decode.
std::unique_ptr<Equipamento> decodificado(const QString &caminho, const QByteArray &bloco, QString *erro)
{
    auto e = std::make_unique<Equipamento>();
    // A fresh device loads the template first, so its variables exist before the block is decoded.
    if (!e->LoadTemplate(caminho, true)) {
        *erro = e->LoadError();
        return nullptr;
    }
    // The buffer has the block's exact size; an empty block gives a zero-size buffer and no copy.
    VxBuffer buffer(uint32_t(bloco.size()));
    if (!bloco.isEmpty()) std::memcpy(buffer.GetData(), bloco.constData(), size_t(bloco.size()));
    bool ok = false;
    // An exception during decoding is caught by Guard::capture into *erro; either that or
    // DecodeData returning false yields null.
    if (!Guard::capture([&] { ok = e->DecodeData(buffer, erro); }, erro) || !ok) return nullptr;
    return e;
}
} // namespace

void TMainForm::miCompararEquipClick()
{
    const QModelIndex node = focado();
    Rede *rede = m_modelo->redeDe(node);
    Equipamento *equip = m_modelo->equipDe(node);
    if (!rede || !equip || !conectada(rede)) return;
    ListaEquips lista;
    lista.Add(equip);
    const auto esvaziar = qScopeGuard([&lista] { lista.Clear(); });
    std::vector<std::unique_ptr<Equipamento>> lidos;
    // The thread callback hands the thread the vector where the devices it reads are stored.
    executar(*rede, Operacoes{COMPARAR}, lista, [&lidos](OperacoesThread &t) { t.setLidos(&lidos); });
    // A failure was shown in the operations dialog.
    if (lidos.empty() || !lidos.front()) return;
    // Compares the project's device with the one read from the hardware.
    const auto diferencas = Comparacao::Comparar(*equip, *lidos.front());
    if (diferencas.empty()) {
        Mensagens::informa(QStringLiteral("O equipamento está igual ao projeto."), this);
        return;
    }
    TJanelaComparacao janela(
        this, QStringLiteral("Comparação com o equipamento"), diferencas,
        [this, equip](const Comparacao::Diferenca &d) {
            QString erro;
            const auto linhas = DeviceText::linhas(*equip);
            if (d.indice >= linhas.size()) return QStringLiteral("Variável não encontrada.");
            if (!Guard::capture([&] { DeviceText::setValueText(*linhas[d.indice].var, d.valorB); }, &erro))
                return erro;
            // The device is flagged so a later write-modified command includes it.
            equip->modified = true;
            equipModificado(equip);
            return QString();
        });
    janela.exec();
}

void TMainForm::miCompararRedeClick()
{
    Rede *rede = m_modelo->GetRede(focado());
    if (!rede || !conectada(rede)) return;
    // With no devices nothing is run and no table is shown.
    if (rede->equips.Count() == 0) {
        Mensagens::erro(QStringLiteral("A rede não tem equipamentos."), this);
        return;
    }
    std::vector<std::unique_ptr<Equipamento>> lidos;
    std::vector<QString> motivos;
    executar(*rede, Operacoes{COMPARAR}, rede->equips, [&](OperacoesThread &t) {
        t.setLidos(&lidos);
        t.setMotivos(&motivos);
    });
    QList<TJanelaComparacaoRede::Linha> linhas;
    for (uint32_t i = 0; i < rede->equips.Count(); ++i) {
        const Equipamento &e = *rede->equips.At(i);
        TJanelaComparacaoRede::Linha l;
        l.equipamento = nomeDoEquip(e);
        // `lidos` may be shorter than the device list; a missing or null entry counts as a failed
        // comparison.
        const Equipamento *lido = i < lidos.size() ? lidos[i].get() : nullptr;
        if (!lido) {
            const QString motivo =
                i < motivos.size() && !motivos[i].isEmpty() ? motivos[i] : QStringLiteral("não comparado");
            l.resultado = QStringLiteral("Falhou: %1").arg(motivo);
        } else {
            QString erro;
            std::vector<Comparacao::Diferenca> d;
            // An exception is captured per device, so one failure still leaves a row for every
            // other device.
            if (!Guard::capture([&] { d = Comparacao::Comparar(e, *lido); }, &erro)) {
                l.resultado = QStringLiteral("Falhou: %1").arg(erro);
            } else if (d.empty()) {
                l.resultado = QStringLiteral("Igual");
            } else {
                // Example: 3 differences give "Difere em 3 valor(es)" with difere set.
                l.resultado = QStringLiteral("Difere em %1 valor(es)").arg(d.size());
                l.difere = true;
            }
        }
        linhas.append(l);
    }
    TJanelaComparacaoRede janela(this, linhas);
    janela.exec();
}

void TMainForm::miHistoricoEquipClick()
{
    const QModelIndex node = focado();
    Rede *rede = m_modelo->redeDe(node);
    Equipamento *equip = m_modelo->equipDe(node);
    if (!rede || !equip) return;
    QList<Historico::Entrada> entradas;
    // Entries are listed by project folder, network name and address, then kept only when id_equip
    // matches, so another model once at the same address is left out.
    for (const auto &e : Historico::Listar(Historico::Pasta(m_arquivoProjeto), rede->nome, equip->end))
        if (e.id_equip == equip->id_equip) entradas.append(e);
    if (entradas.isEmpty()) {
        Mensagens::informa(QStringLiteral("Não há histórico deste equipamento."), this);
        return;
    }
    TJanelaHistorico janela(this, entradas);
    // Both a cancelled dialog and an accepted one with no choice end here.
    if (janela.exec() != QDialog::Accepted || !janela.escolhida()) return;
    const Historico::Entrada entrada = *janela.escolhida();

    QString erro;
    std::unique_ptr<Equipamento> novo;
    // Same data version: the block decodes directly with the device's own template.
    if (entrada.v_dados == equip->v_dados) {
        novo = decodificado(equip->TemplatePath(), entrada.dados, &erro);
    } else {
        // A block of another data version is converted to the project's, showing what could not be carried.
        std::optional<ListaTemplatesGlobal::Template> modelo;
        // With no catalog instance the template stays empty and the error below is shown.
        if (ListaTemplatesGlobal *catalogo = ListaTemplatesGlobal::Instance())
            modelo = catalogo->Find(entrada.id_equip, entrada.v_dados);
        if (!modelo) {
            Mensagens::erro(QStringLiteral("Não há modelo da versão de dados %1 para converter o bloco.")
                                .arg(entrada.v_dados),
                            this);
            return;
        }
        // A block that does not decode leaves `novo` null with `erro` set, reported at the common
        // check below.
        const auto antigo = decodificado(modelo->caminho, entrada.dados, &erro);
        if (antigo) {
            novo = std::make_unique<Equipamento>();
            if (!novo->LoadTemplate(equip->TemplatePath(), true)) {
                erro = novo->LoadError();
                novo.reset();
            } else {
                LogConversao log;
                const bool convertido = novo->ConvertFrom(*antigo, &log);
                // The conversion log is shown whether or not the conversion succeeded.
                TJanelaOperacoes::MostrarConversao(this, log);
                if (!convertido) {
                    Mensagens::erro(QStringLiteral("Impossível converter os dados!"), this);
                    return;
                }
                // The converted device takes the project device's version and id, matching the
                // project rather than the history entry.
                novo->v_dados = equip->v_dados;
                novo->id_equip = equip->id_equip;
            }
        }
    }
    if (!novo) {
        Mensagens::erro(QStringLiteral("O bloco do histórico não pode ser restaurado: %1").arg(erro), this);
        return;
    }
    // Copies the restored values into the project's device; its failure gives no reason.
    if (!Equipamento::CopyData(*novo, *equip)) {
        Mensagens::erro(QStringLiteral("O bloco do histórico não pode ser restaurado."), this);
        return;
    }
    // Only the project changes: the hardware keeps its block until the device is written.
    equip->modified = true;
    equipModificado(equip);
    Mensagens::informa(QStringLiteral("Bloco restaurado no projeto. Escreva o equipamento para enviá-lo."),
                       this);
}
