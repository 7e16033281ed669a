// Commands of the network and device menus.
#include "RedesModel.h"
#include "TMainForm.h"
#include "comm/CommHandle.h"
#include "comm/Operacoes.h"
#include "comm/PluginPackage.h"
#include "comm/PluginRegistry.h"
#include "common/PlatformDateTime.h"
#include "common/UserError.h"
#include "devices/Equipamento.h"
#include "devices/ListaEquips.h"
#include "dialogs/Mensagens.h"
#include "dialogs/TJanelaDataHora.h"
#include "dialogs/TJanelaOperacoes.h"
#include "project/Projeto.h"

#include <QDateTime>
#include <QScopeGuard>
#include <algorithm>

namespace
{
// The network's interface, or a message saying it has none.
CommHandle *comunicacao(Rede *rede, QWidget *janela)
{
    // A null network returns null without any message, so callers such as miConectarClick just
    // return; only a network whose `comm` is empty gets the error naming its interface.
    if (rede && rede->comm) return rede->comm.get();
    if (rede)
        Mensagens::erro(QStringLiteral("A interface '%1' da rede não está disponível.").arg(rede->dll),
                        janela);
    return nullptr;
}
} // namespace

// Toggles the connection: a connected interface is disconnected, otherwise a connect is tried and
// its errorText is shown on failure.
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
    // Reached after a disconnect, a connect or a failed connect, so the row always shows the
    // interface's current state.
    m_modelo->atualizar(node);
}

void TMainForm::miConfigRedeClick()
{
    const QModelIndex node = focado();
    Rede *rede = m_modelo->GetRede(node);
    // A connected interface keeps its configuration until it is disconnected.
    if (!rede || (rede->comm && rede->comm->isConnected())) return;
    // The dialog comes from the registry's package for the interface name, not from `comm`, so a
    // network without an interface object can still be configured.
    const auto pacote = m_registry->package(rede->dll);
    if (!pacote) {
        Mensagens::erro(QStringLiteral("A interface '%1' da rede não está carregada.").arg(rede->dll), this);
        return;
    }
    // The plug-in edits a copy: a refused dialog leaves the network's configuration as it was.
    InterfaceConfigs configs = rede->configs;
    if (!pacote->showConfigDialog(static_cast<QWidget *>(this), configs)) return;
    rede->configs = configs;
    // Without an interface object the change lives only in rede->configs.
    if (rede->comm) rede->comm->setConfigs(rede->configs);
    // The project is marked before the defaults are saved, so a defaults file that cannot be
    // written still leaves the change counted as unsaved.
    SetProjetoModificado(true);
    // The accepted configuration becomes the default of the next network of this interface. It
    // is applied already: a defaults file that cannot be written is only a warning.
    try {
        m_registry->SaveDefaultConfigs(rede->dll, rede->configs);
    } catch (const UserError &e) {
        Mensagens::aviso(QStringLiteral("A configuração foi aplicada à rede, mas não pôde ser guardada como "
                                        "padrão da interface:\n") +
                             e.message(),
                         this);
    }
}

// True only with an interface object that reports connected; a null network also gets the message,
// so every false result has already been reported and callers return silently.
bool TMainForm::conectada(Rede *rede)
{
    if (rede && rede->comm && rede->comm->isConnected()) return true;
    Mensagens::erro(QStringLiteral("A rede não está conectada!"), this);
    return false;
}

bool TMainForm::confirmarLeitura(const ListaEquips &lista)
{
    // Counts the devices whose modified flag is set; with none the read goes ahead unasked.
    // Example: 2 of 3 flagged asks about 2 devices.
    int modificados = 0;
    for (uint32_t i = 0; i < lista.Count(); ++i)
        if (lista.At(i)->modified) ++modificados;
    if (modificados == 0) return true;
    return Mensagens::pergunta(
        QStringLiteral(
            "%1 equipamento(s) têm alterações não escritas, que a leitura vai substituir. Continuar?")
            .arg(modificados),
        true, this);
}

std::vector<bool> TMainForm::executar(Rede &rede, const Operacoes &operacoes, ListaEquips &lista)
{
    // The pages may hold a device that the read replaces.
    descartarPaginas();
    // m_executando stays true for the dialog's lifetime; the scope guard resets it even if
    // Executar throws.
    m_executando = true;
    const auto fim = qScopeGuard([this] { m_executando = false; });
    auto resultado = TJanelaOperacoes::Executar(
        this, operacoes, lista, rede, [this, &rede](Equipamento *, Equipamento *novo) {
            // Called when the dialog replaces a device: the row refreshed is the one holding the
            // new device in rede.equips.
            m_modelo->atualizar(m_modelo->indexDoEquip(&rede, rede.equips.IndexOf(novo)));
        });
    // Reads and writes change what the rows show (bold, location).
    for (uint32_t i = 0; i < rede.equips.Count(); ++i)
        m_modelo->atualizar(m_modelo->indexDoEquip(&rede, int(i)));
    // The callers read it as one result per entry of `lista`, in order.
    return resultado;
}

void TMainForm::executarNaRede(const Operacoes &operacoes)
{
    Rede *rede = m_modelo->GetRede(focado());
    if (!rede || !conectada(rede)) return;
    // Asked before anything runs: a refusal leaves devices and project untouched.
    if (operacoes.Contem(LER) && !confirmarLeitura(rede->equips)) return;
    const auto resultado = executar(*rede, operacoes, rede->equips);
    // A read marks the project when at least one device was read; writes never mark it here.
    if (operacoes.Contem(LER) && std::find(resultado.begin(), resultado.end(), true) != resultado.end())
        SetProjetoModificado(true);
}

void TMainForm::executarNoEquip(const Operacoes &operacoes)
{
    const QModelIndex node = focado();
    Rede *rede = m_modelo->redeDe(node);
    Equipamento *equip = m_modelo->equipDe(node);
    if (!rede || !equip || !conectada(rede)) return;
    // The list only borrows the device (or the one a read puts in its place).
    ListaEquips lista;
    lista.Add(equip);
    // The guard runs on every return below, including a refused confirmation.
    const auto esvaziar = qScopeGuard([&lista] { lista.Clear(); });
    if (operacoes.Contem(LER) && !confirmarLeitura(lista)) return;
    const auto resultado = executar(*rede, operacoes, lista);
    // The empty check keeps front() from being called on an empty result.
    if (operacoes.Contem(LER) && !resultado.empty() && resultado.front()) SetProjetoModificado(true);
}

void TMainForm::miLerRedeClick()
{
    executarNaRede(Operacoes{LER});
}

void TMainForm::miEscreverRedeClick()
{
    // Writing always goes with RESETAR, both from the network and the device menus.
    executarNaRede(Operacoes{ESCREVER, RESETAR});
}

void TMainForm::miEscreverModificadosRedeClick()
{
    Rede *rede = m_modelo->GetRede(focado());
    if (!rede || !conectada(rede)) return;
    std::unique_ptr<ListaEquips> lista = ListaEquipsModificados();
    // The list borrows the network's devices.
    const auto esvaziar = qScopeGuard([&lista] { lista->Clear(); });
    // Checked after the guard exists, so this early return also empties the list.
    if (lista->Count() == 0) {
        Mensagens::erro(QStringLiteral("Não há equipamentos modificados."), this);
        return;
    }
    // The result is unused: a write does not change the project's modified mark.
    executar(*rede, Operacoes{ESCREVER, RESETAR}, *lista);
}

void TMainForm::miRelogioRedeClick()
{
    Rede *rede = m_modelo->GetRede(focado());
    if (!rede || !conectada(rede)) return;
    if (!Mensagens::confirma(QStringLiteral("Os relógios de todos os equipamentos da rede serão ajustados "
                                            "conforme o relógio deste computador. Prosseguir?"),
                             false, this))
        return;
    // Runs on every device of the network, after the explicit confirmation above.
    executar(*rede, Operacoes{AJUSTAR_RELOGIO}, rede->equips);
}

// Editing the address needs the interface package but no connection.
void TMainForm::miEndEquipClick()
{
    const QModelIndex node = focado();
    Rede *rede = m_modelo->redeDe(node);
    Equipamento *equip = m_modelo->equipDe(node);
    if (!rede || !equip) return;
    const auto pacote = m_registry->package(rede->dll);
    if (!pacote) {
        Mensagens::erro(QStringLiteral("A interface '%1' da rede não está carregada.").arg(rede->dll), this);
        return;
    }
    int32_t endereco = equip->end;
    // The dialog edits a local copy; a refused dialog leaves the device's address untouched.
    if (!pacote->showAddressDialog(this, &endereco)) return;
    equip->SetAddress(endereco);
    // The textual address is rebuilt by the package so it always matches the number just set.
    equip->end_string = pacote->formatAddress(endereco);
    m_modelo->atualizar(node);
    SetProjetoModificado(true);
}

void TMainForm::miLerEquipClick()
{
    executarNoEquip(Operacoes{LER});
}

void TMainForm::miEscreverEquipClick()
{
    executarNoEquip(Operacoes{ESCREVER, RESETAR});
}

void TMainForm::miRelogioEquipClick()
{
    const QModelIndex node = focado();
    Rede *rede = m_modelo->redeDe(node);
    Equipamento *equip = m_modelo->equipDe(node);
    if (!rede || !equip || !conectada(rede)) return;
    double valor = 0;
    // The device's clock is read first; a failed read stops before any dialog is shown.
    if (!rede->comm->getDateTime(equip->end, &valor)) {
        Mensagens::erro(QStringLiteral("Erro lendo data/hora do equipamento!"), this);
        return;
    }
    TJanelaDataHora janela(this, valor);
    if (janela.exec() != QDialog::Accepted) return;
    // The value written is the computer's clock at the moment of acceptance, converted by
    // PlatformDateTime, not a value taken from the dialog.
    if (rede->comm->setDateTime(equip->end, PlatformDateTime::fromDateTime(QDateTime::currentDateTime())))
        Mensagens::informa(QStringLiteral("Data/hora ajustadas com sucesso!"), this);
    else
        Mensagens::erro(QStringLiteral("Erro ao ajustar a data/hora!"), this);
}
