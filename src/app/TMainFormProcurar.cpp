// "Procurar equipamentos": the search dialog, then the import of the chosen devices.
#include "RedesModel.h"
#include "RedesView.h"
#include "TMainForm.h"
#include "comm/CommHandle.h"
#include "comm/Operacoes.h"
#include "comm/PluginPackage.h"
#include "comm/PluginRegistry.h"
#include "devices/Equipamento.h"
#include "devices/ListaEquips.h"
#include "devices/ListaTemplatesGlobal.h"
#include "dialogs/Mensagens.h"
#include "dialogs/TJanelaBuscaEquips.h"
#include "project/Projeto.h"

#include <memory>
#include <vector>

// Needs a focused network that is connected. Each device picked in the search dialog becomes an
// Equipamento built from its template. A device without a template, or whose template file fails
// to load, gets its own message and is skipped while the rest go on, and the survivors are handed
// to importar for reading.
void TMainForm::miProcurarClick()
{
    Rede *rede = m_modelo->GetRede(focado());
    if (!rede) return;
    // Both a network with no interface and one that is disconnected stop here, before the dialog
    // is built.
    if (!rede->comm || !rede->comm->isConnected()) {
        Mensagens::erro(QStringLiteral("A rede não está conectada!"), this);
        return;
    }
    std::unique_ptr<TJanelaBuscaEquips> janela;
    // Any std::exception from the dialog's constructor becomes an error message instead of
    // escaping the handler.
    try {
        janela = std::make_unique<TJanelaBuscaEquips>(this, *rede);
    } catch (const std::exception &) {
        Mensagens::erro(QStringLiteral("Impossível criar janela de procura de equipamentos."), this);
        return;
    }
    if (janela->exec() != QDialog::Accepted) return;
    const QList<TJanelaBuscaEquips::Selecionado> escolhidos = janela->selecionados();
    // The dialog goes (and its search stops) before the devices are read.
    janela.reset();

    // The package may be missing. Addresses then show as plain decimal numbers.
    const auto pacote = m_registry->package(rede->dll);
    ListaEquips importados;
    for (const auto &s : escolhidos) {
        auto equip = std::make_unique<Equipamento>();
        equip->nome_equip = s.nome;
        equip->SetAddress(s.endereco);
        equip->local = s.local;
        equip->id_equip = s.id_equip;
        equip->v_dados = s.v_dados;
        equip->end_string = pacote ? pacote->formatAddress(s.endereco) : QString::number(s.endereco);
        ListaTemplatesGlobal *catalogo = ListaTemplatesGlobal::Instance();
        // With no catalogue instance, every device counts as having no template.
        const auto entrada = catalogo ? catalogo->Find(s.id_equip, s.v_dados) : std::nullopt;
        if (!entrada) {
            Mensagens::erro(
                QStringLiteral("'%1 (%2) ' não tem template compativel!").arg(s.nome, equip->end_string),
                this);
            continue;
        }
        if (!equip->LoadTemplate(entrada->caminho, true)) {
            Mensagens::erro(QStringLiteral("Arquivo '%1' não encontrado!").arg(entrada->arquivo), this);
            continue;
        }
        // The template's name replaced the caption; the location is the device's own.
        equip->local = s.local;
        importados.Add(std::move(equip));
    }
    // When no device got a template, nothing is read from the network.
    if (importados.Count() == 0) return;
    importar(*rede, importados);
}

// Reads every device in the list once. Only a device whose read reported true and whose
// lastOperationOk is set moves into the tree; the rest stay in the list. Marks the project
// modified only when at least one device was added.
void TMainForm::importar(Rede &rede, ListaEquips &lista)
{
    // One read each through the runner; a read may put a converted device in the list's place.
    const std::vector<bool> lidos = executar(rede, Operacoes{LER}, lista);
    std::vector<Equipamento *> aceitos;
    for (uint32_t i = 0; i < lista.Count(); ++i)
        if (i < lidos.size() && lidos[i] && lista.At(i)->lastOperationOk) aceitos.push_back(lista.At(i));
    if (aceitos.empty()) return;
    QModelIndex ultimo;
    for (Equipamento *e : aceitos) {
        // Each device leaves the list before the model receives it as a unique_ptr, so it is never
        // held by both at once.
        lista.Remove(e);
        ultimo = m_modelo->adicionarEquip(rede, std::unique_ptr<Equipamento>(e));
    }
    // The last index returned belongs to the network's newest device, so its parent is the network
    // node, which gets expanded.
    m_vtRedes->expandRecursively(ultimo.parent());
    SetProjetoModificado(true);
}
