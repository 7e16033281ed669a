// "Replicar...": a run of copies of the focused device in its network.
#include "RedesModel.h"
#include "RedesView.h"
#include "TMainForm.h"
#include "comm/PluginPackage.h"
#include "comm/PluginRegistry.h"
#include "common/UserError.h"
#include "devices/Equipamento.h"
#include "devices/ListaTemplatesGlobal.h"
#include "devices/Replicacao.h"
#include "dialogs/Mensagens.h"
#include "dialogs/TJanelaProgresso.h"
#include "dialogs/TJanelaReplicar.h"
#include "project/Projeto.h"

#include <memory>

void TMainForm::miReplicarEquipClick()
{
    const QModelIndex node = focado();
    Equipamento *fonte = m_modelo->equipDe(node);
    Rede *rede = m_modelo->redeDe(node);
    if (!fonte || !rede) return;
    // Its defaults stand in for data that could not be read: they are not its values.
    if (fonte->Danificado()) {
        Mensagens::erro(Equipamento::MsgDanificado, this);
        return;
    }

    // Checked first: without the template nothing can be created, so nothing is asked.
    ListaTemplatesGlobal *catalogo = ListaTemplatesGlobal::Instance();
    const auto entrada = catalogo ? catalogo->Find(fonte->id_equip, fonte->v_dados) : std::nullopt;
    if (!entrada) {
        Mensagens::erro(Replicacao::semTemplate(*fonte), this);
        return;
    }

    TJanelaReplicar janela(this);
    if (janela.exec() != QDialog::Accepted) return;

    const auto pacote = m_registry->package(rede->dll);
    int32_t endereco = -1;
    if (janela.configurarEnderecos()) {
        if (!pacote) {
            Mensagens::erro(QStringLiteral("A interface '%1' da rede não está carregada.").arg(rede->dll),
                            this);
            return;
        }
        if (!pacote->showAddressDialog(this, &endereco)) return;
    }

    Replicacao::Rede ambiente;
    ambiente.enderecoExiste = [rede](int32_t a) { return Projeto::EnderecoExiste(*rede, a); };
    if (pacote) ambiente.formatarEndereco = [pacote](int32_t a) { return pacote->formatAddress(a); };
    Replicacao replicacao(*fonte, entrada->caminho, static_cast<uint32_t>(janela.quantidade()),
                          janela.configurarEnderecos(), endereco, std::move(ambiente));

    // Each copy goes in as the network's last device as soon as it is made, so a cancel keeps it.
    QModelIndex ultimo;
    QString erro;
    TJanelaProgresso progresso(this, QStringLiteral("Replicar equipamentos"),
                               QStringLiteral("Criando cópias de %1...").arg(fonte->nome_equip));
    try {
        progresso.executa(
            static_cast<int>(replicacao.quantidade()),
            [&] {
                if (auto copia = replicacao.proximo()) {
                    ultimo = m_modelo->adicionarEquip(*rede, std::move(copia));
                    SetProjetoModificado(true);
                }
                return !replicacao.terminou();
            },
            [&] { return static_cast<int>(replicacao.passo()); });
    } catch (const UserError &e) {
        erro = e.message();
    } catch (const std::exception &e) {
        erro = QString::fromUtf8(e.what());
    }
    if (ultimo.isValid()) m_vtRedes->expand(ultimo.parent());
    if (!erro.isEmpty()) Mensagens::erro(erro, this);
    Mensagens::informa(replicacao.resumo(), this);
}
