// Commands of the network and device menus.
#include "RedesModel.h"
#include "TMainForm.h"
#include "comm/CommHandle.h"
#include "comm/PluginPackage.h"
#include "comm/PluginRegistry.h"
#include "dialogs/Mensagens.h"
#include "project/Projeto.h"

namespace
{
// The network's interface, or a message saying it has none.
CommHandle *comunicacao(Rede *rede, QWidget *janela)
{
    if (rede && rede->comm) return rede->comm.get();
    if (rede)
        Mensagens::erro(QStringLiteral("A interface '%1' da rede não está disponível.").arg(rede->dll),
                        janela);
    return nullptr;
}
} // namespace

void TMainForm::miConectarClick()
{
    const QModelIndex node = focado();
    Rede *rede = m_modelo->GetRede(node);
    CommHandle *comm = comunicacao(rede, this);
    if (!comm) return;
    if (comm->isConnected())
        comm->disconnect();
    else if (!comm->connect())
        Mensagens::erro(QStringLiteral("Não foi possível conectar com a rede\n") + comm->errorText(), this);
    m_modelo->atualizar(node);
}

void TMainForm::miConfigRedeClick()
{
    const QModelIndex node = focado();
    Rede *rede = m_modelo->GetRede(node);
    // A connected interface keeps its configuration until it is disconnected.
    if (!rede || (rede->comm && rede->comm->isConnected())) return;
    const auto pacote = m_registry->package(rede->dll);
    if (!pacote) {
        Mensagens::erro(QStringLiteral("A interface '%1' da rede não está carregada.").arg(rede->dll), this);
        return;
    }
    // The plug-in edits a copy: a refused dialog leaves the network's configuration as it was.
    InterfaceConfigs configs = rede->configs;
    if (!pacote->showConfigDialog(this, configs)) return;
    rede->configs = configs;
    if (rede->comm) rede->comm->setConfigs(rede->configs);
    SetProjetoModificado(true);
    // The accepted configuration becomes the default of the next network of this interface.
    m_registry->SaveDefaultConfigs(rede->dll, rede->configs);
}

// Commands built with the operation runner. HOOK: until then they do nothing.
void TMainForm::miLerRedeClick() {}
void TMainForm::miEscreverRedeClick() {}
void TMainForm::miEscreverModificadosRedeClick() {}
void TMainForm::miRelogioRedeClick() {}
void TMainForm::miEndEquipClick() {}
void TMainForm::miLerEquipClick() {}
void TMainForm::miEscreverEquipClick() {}
void TMainForm::miRelogioEquipClick() {}
