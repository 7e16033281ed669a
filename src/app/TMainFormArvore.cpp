// The network tree: focus, context menus, drag and drop, adding and removing nodes.
#include "ComandosDesfazer.h"
#include "Guardado.h"
#include "Icones.h"
#include "PainelCabecalho.h"
#include "RedesModel.h"
#include "RedesView.h"
#include "TMainForm.h"
#include "comm/PluginPackage.h"
#include "comm/PluginRegistry.h"
#include "devices/Equipamento.h"
#include "devices/ListaTemplatesGlobal.h"
#include "dialogs/Mensagens.h"
#include "dialogs/TJanelaAddEditRede.h"
#include "dialogs/TJanelaEscolhaEquips.h"
#include "project/Projeto.h"

#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <utility>

namespace
{
QAction *item(QMenu *menu, const char *nome, const QString &texto, int imagem, const QString &dica = {})
{
    QAction *a = menu->addAction(QIcon(Icones::ilRedes(imagem)), texto);
    a->setObjectName(QLatin1String(nome));
    if (!dica.isEmpty()) a->setToolTip(dica);
    return a;
}
} // namespace

// Builds both context menus once; vtRedesGetPopupMenu later only retitles and enables their items
// for the clicked node. The network menu's separator and report item are added after the device
// menu is built, so they end the network menu. Both report actions call the same miRelatorioClick.
void TMainForm::montarMenus()
{
    auto &r = m_menuRede;
    r.pmRede = new QMenu(this);
    r.pmRede->setObjectName(QStringLiteral("pmRede"));
    r.pmRede->setToolTipsVisible(true);
    r.miConectar = item(r.pmRede, "miConectar", QStringLiteral("Conectar"), Icones::Conectar);
    r.miConfigRede = item(r.pmRede, "miConfigRede", QStringLiteral("Configurar rede"), Icones::Configurar);
    r.miProcurar = item(r.pmRede, "miProcurar", QStringLiteral("Procurar equipamentos"), Icones::Procurar,
                        QStringLiteral("Procura equipamentos na rede."));
    r.miLerRede = item(r.pmRede, "miLerRede", QStringLiteral("Ler dados"), Icones::Ler,
                       QStringLiteral("Lê dados de todos os equipamentos da rede."));
    r.miEscreverRede = item(r.pmRede, "miEscreverRede", QStringLiteral("Escrever todos dados"),
                            Icones::Escrever, QStringLiteral("Escreve dados em todos equipamentos da rede."));
    r.miEscreverModificadosRede = item(r.pmRede, "miEscreverModificadosRede",
                                       QStringLiteral("Escrever dados modificados"), Icones::Escrever);
    r.miRelogioRede = item(r.pmRede, "miRelogioRede", QStringLiteral("Ajustar relógios"), Icones::Relogio,
                           QStringLiteral("Ajusta o relógio de todos equipamentos da rede."));
    r.miCompararRede =
        item(r.pmRede, "miCompararRede", QStringLiteral("Comparar com os equipamentos"), Icones::Ler,
             QStringLiteral("Mostra em que os equipamentos da rede diferem do projeto."));

    auto &e = m_menuEquip;
    e.pmEquip = new QMenu(this);
    e.pmEquip->setObjectName(QStringLiteral("pmEquip"));
    e.pmEquip->setToolTipsVisible(true);
    e.miEndEquip = item(e.pmEquip, "miEndEquip", QStringLiteral("Configurar endereço"), Icones::Configurar);
    e.miLerEquip = item(e.pmEquip, "miLerEquip", QStringLiteral("Ler dados"), Icones::Ler);
    e.miEscreverEquip =
        item(e.pmEquip, "miEscreverEquip", QStringLiteral("Escrever dados"), Icones::Escrever);
    e.miRelogioEquip = item(e.pmEquip, "miRelogioEquip", QStringLiteral("Ajustar relógio"), Icones::Relogio);
    e.miReplicarEquip = item(e.pmEquip, "miReplicarEquip", QStringLiteral("Replicar..."), Icones::Replicar);
    e.miCompararEquip =
        item(e.pmEquip, "miCompararEquip", QStringLiteral("Comparar com o equipamento"), Icones::Ler);
    e.miHistoricoEquip = item(e.pmEquip, "miHistoricoEquip", QStringLiteral("Histórico..."), Icones::Ler);
    e.pmEquip->addSeparator();
    e.miExportarEquip =
        item(e.pmEquip, "miExportarEquip", QStringLiteral("Exportar configuração..."), Icones::Escrever,
             QStringLiteral("Grava os valores do equipamento num arquivo CSV para planilhas."));
    e.miRelatorio =
        item(e.pmEquip, "miRelatorioEquip", QStringLiteral("Relatório do projeto..."), Icones::Rede,
             QStringLiteral("Grava um relatório em PDF de todos os equipamentos do projeto."));
    r.pmRede->addSeparator();
    r.miRelatorio = item(r.pmRede, "miRelatorioRede", QStringLiteral("Relatório do projeto..."), Icones::Rede,
                         QStringLiteral("Grava um relatório em PDF de todos os equipamentos do projeto."));

    // Every command may change or replace devices (a plug-in dialog, a read, a new address).
    const std::pair<QAction *, void (TMainForm::*)()> comandos[] = {
        {r.miConectar, &TMainForm::miConectarClick},
        {r.miConfigRede, &TMainForm::miConfigRedeClick},
        {r.miProcurar, &TMainForm::miProcurarClick},
        {r.miLerRede, &TMainForm::miLerRedeClick},
        {r.miEscreverRede, &TMainForm::miEscreverRedeClick},
        {r.miEscreverModificadosRede, &TMainForm::miEscreverModificadosRedeClick},
        {r.miRelogioRede, &TMainForm::miRelogioRedeClick},
        {e.miEndEquip, &TMainForm::miEndEquipClick},
        {e.miLerEquip, &TMainForm::miLerEquipClick},
        {e.miEscreverEquip, &TMainForm::miEscreverEquipClick},
        {e.miRelogioEquip, &TMainForm::miRelogioEquipClick},
        {e.miReplicarEquip, &TMainForm::miReplicarEquipClick},
        {r.miCompararRede, &TMainForm::miCompararRedeClick},
        {e.miCompararEquip, &TMainForm::miCompararEquipClick},
        {e.miHistoricoEquip, &TMainForm::miHistoricoEquipClick},
        {e.miExportarEquip, &TMainForm::miExportarEquipClick},
        {e.miRelatorio, &TMainForm::miRelatorioClick},
        {r.miRelatorio, &TMainForm::miRelatorioClick},
    };
    // Each action goes through comando(), which commits the typed value before the handler. The
    // second argument is true for every command except connect, export and report, so those three
    // leave the focused device's pages as they are, while the others rebuild them afterwards.
    for (const auto &[acao, handler] : comandos)
        connect(acao, &QAction::triggered, this,
                comando(handler, handler != &TMainForm::miConectarClick &&
                                     handler != &TMainForm::miExportarEquipClick &&
                                     handler != &TMainForm::miRelatorioClick));
}

// The buttons use guardado() wrappers. Tree signals and the drag callbacks run their work through
// Guard::run instead, because they need the node, position or result captured by reference.
void TMainForm::ligarArvore()
{
    connect(m_btAbrir, &QToolButton::clicked, this, guardado([this] { btAbrirClick(); }));
    connect(m_btSalvar, &QPushButton::clicked, this, guardado([this] { btSalvarClick(); }));
    connect(m_btSalvarComo, &QPushButton::clicked, this, guardado([this] { btSalvarComoClick(); }));
    connect(m_btAddRede, &QPushButton::clicked, this, guardado([this] { btAddRedeClick(); }));
    connect(m_btAddEquip, &QPushButton::clicked, this, guardado([this] { btAddEquipClick(); }));
    connect(m_btDelRedeEquip, &QPushButton::clicked, this, guardado([this] { btDelRedeEquipClick(); }));

    connect(m_vtRedes->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &atual) {
                // currentChanged may report any column of the row; the handlers and focado() work
                // on column 0.
                Guard::run([&] { vtRedesFocusChanged(atual.siblingAtColumn(0)); });
            });
    connect(m_vtRedes, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { Guard::run([&] { vtRedesContextPopup(pos); }); });

    RedesView::Tratadores t;
    // ok starts false, so if the call inside Guard::run does not finish, the drag is refused
    // rather than allowed.
    t.dragAllowed = [this](const QModelIndex &node) {
        bool ok = false;
        Guard::run([&] { ok = vtRedesDragAllowed(node); });
        return ok;
    };
    t.dragOver = [this](const QMimeData *mime, const QModelIndex &alvo) {
        bool ok = false;
        Guard::run([&] { ok = vtRedesDragOver(mime, alvo); });
        return ok;
    };
    t.dragDrop = [this](const QMimeData *mime, const QModelIndex &alvo) {
        Guard::run([&] { vtRedesDragDrop(mime, alvo); });
    };
    m_vtRedes->setTratadores(std::move(t));
}

// The add-device button is enabled for any valid node, network or device. The pages are always
// discarded first and rebuilt only when the node is a device. A network node or no node leaves the
// generic "Equipamento" header and no pages.
void TMainForm::vtRedesFocusChanged(const QModelIndex &node)
{
    m_btAddEquip->setEnabled(node.isValid());
    descartarPaginas();
    Equipamento *equip = m_modelo->equipDe(node);
    if (!equip) {
        m_pfNomeEquip->setTexto(QStringLiteral("Equipamento"));
        return;
    }
    m_pfNomeEquip->setTexto(equip->nome_equip);
    montarPaginas(*equip);
}

// The network check comes first. Connect toggles to "Desconectar" while connected, configuration
// is refused while connected, and the data commands need at least one device. The device menu is
// returned as built, with no per-node changes.
QMenu *TMainForm::vtRedesGetPopupMenu(const QModelIndex &node)
{
    if (Rede *rede = m_modelo->GetRede(node)) {
        const bool conectada = rede->comm && rede->comm->isConnected();
        const bool temEquips = rede->equips.Count() > 0;
        auto &r = m_menuRede;
        r.miConectar->setText(conectada ? QStringLiteral("Desconectar") : QStringLiteral("Conectar"));
        r.miConectar->setIcon(QIcon(Icones::ilRedes(conectada ? Icones::Desconectar : Icones::Conectar)));
        r.miConfigRede->setEnabled(!conectada);
        for (QAction *a :
             {r.miLerRede, r.miEscreverRede, r.miEscreverModificadosRede, r.miRelogioRede, r.miCompararRede})
            a->setEnabled(temEquips);
        return r.pmRede;
    }
    if (m_modelo->equipDe(node)) return m_menuEquip.pmEquip;
    return nullptr;
}

// For a QAbstractView, both indexAt and the signal's pos use viewport coordinates. A click on
// empty space gives an invalid index and no menu.
void TMainForm::vtRedesContextPopup(const QPoint &pos)
{
    const QModelIndex node = m_vtRedes->indexAt(pos).siblingAtColumn(0);
    if (!node.isValid()) return;
    // The menu's commands act on the focused node.
    if (focado() != node) m_vtRedes->setCurrentIndex(node);
    // setCurrentIndex fires currentChanged, so vtRedesFocusChanged rebuilds the pages for the
    // clicked node before the menu opens.
    if (QMenu *menu = vtRedesGetPopupMenu(node)) menu->exec(m_vtRedes->viewport()->mapToGlobal(pos));
}

bool TMainForm::vtRedesDragAllowed(const QModelIndex &node) const
{
    // Only a device row's name column can start a drag; equipDe must also resolve the row to a
    // real device.
    return RedesModel::ehEquip(node) && node.column() == RedesModel::ColNome && m_modelo->equipDe(node);
}

// decodificar fills origem with the source's network row and device row; the target must be a
// device. Example: a device at row 2 of network 0 dropped on itself rebuilds index(2, 0, index(0,
// 0)), which equals the target, so the drop is refused.
bool TMainForm::vtRedesDragOver(const QMimeData *mime, const QModelIndex &alvo) const
{
    RedesModel::Origem origem;
    if (!m_modelo->decodificar(mime, &origem) || !m_modelo->equipDe(alvo)) return false;
    // Never onto the node being dragged.
    return alvo.siblingAtColumn(0) != m_modelo->index(origem.equip, 0, m_modelo->index(origem.rede, 0));
}

void TMainForm::vtRedesDragDrop(const QMimeData *mime, const QModelIndex &alvo)
{
    // The drop repeats the drag-over checks, since the mime data and target reach this call
    // independently of the last hover answer.
    if (!vtRedesDragOver(mime, alvo)) return;
    RedesModel::Origem origem;
    m_modelo->decodificar(mime, &origem);
    Equipamento *fonte = m_modelo->equipDe(m_modelo->index(origem.equip, 0, m_modelo->index(origem.rede, 0)));
    Equipamento *destino = m_modelo->equipDe(alvo);
    if (!fonte || !destino) return;
    // A copy needs the same id_equip and the same v_dados; any difference in either is refused
    // before any question is asked.
    if (fonte->id_equip != destino->id_equip || fonte->v_dados != destino->v_dados) {
        Mensagens::erro(QStringLiteral("Equipamentos incompatíveis para cópia de dados."), this);
        return;
    }
    // A damaged device holds its template's defaults, never to be copied as its values.
    if (fonte->Danificado()) {
        Mensagens::erro(Equipamento::MsgDanificado, this);
        return;
    }
    // Committed before the question so that a value typed into the target's page is not left
    // pending when the copy overwrites it.
    commitFocused();
    // The copy replaces every value of the target: No is the default.
    if (!Mensagens::confirma(QStringLiteral("Deseja copiar os dados de ") + fonte->nome_equip +
                                 QStringLiteral(" (end: ") + fonte->end_string + QStringLiteral(") para ") +
                                 destino->nome_equip + QStringLiteral(" (end: ") + destino->end_string +
                                 QStringLiteral(")?"),
                             true, this))
        return;
    // The target's state is taken before CopyData so the undo step can restore it. If CopyData
    // fails, this snapshot is dropped and no step is pushed.
    ComandoDados::Estado antes = ComandoDados::estadoDe(*destino);
    if (!Equipamento::CopyData(*fonte, *destino)) return;
    // The target's whole configuration changed: it must be written and the project saved.
    destino->modified = true;
    m_modelo->atualizar(alvo);
    // QUndoStack::push calls the step's redo() at once, here on a target that already holds the
    // after state. The callback lets an undo repaint the node and show the changed page.
    m_pilha->push(new ComandoDados(
        destino, std::move(antes), ComandoDados::estadoDe(*destino),
        QStringLiteral("Cópia dos dados de %1 para %2").arg(fonte->nome_equip, destino->nome_equip),
        [this](Equipamento *e, const Var::Variavel *v) { mostrarAlteracao(e, v); }));
    // The target's pages, when shown, must show the copied values.
    if (focado() == alvo.siblingAtColumn(0)) vtRedesFocusChanged(focado());
}

// Looks for the device in each network in turn. The first match is repainted and the search stops;
// a device in no network changes nothing.
void TMainForm::equipModificado(Equipamento *equip)
{
    for (int i = 0; i < m_projeto->Count(); ++i) {
        Rede *rede = m_projeto->At(i);
        const int posicao = rede->equips.IndexOf(equip);
        if (posicao < 0) continue;
        m_modelo->atualizar(m_modelo->indexDoEquip(rede, posicao));
        // What is saved in the project file changed too; an edit's undo step already says so.
        if (m_pilha->isClean()) SetProjetoModificado(true);
        return;
    }
}

// Only registered packages that have a description are offered. The network is built fully, with
// name, interface key, communication object and default configs, before the model receives it.
// Moving the current index to it then fires the focus handler.
void TMainForm::btAddRedeClick()
{
    commitFocused();
    QList<TJanelaAddEditRede::Interface> interfaces;
    for (const QString &nome : m_registry->names()) {
        const auto pacote = m_registry->package(nome);
        if (pacote && pacote->hasDescription()) interfaces.append({pacote->description(), nome});
    }
    TJanelaAddEditRede janela(this, interfaces);
    if (janela.exec() != QDialog::Accepted) return;

    auto rede = std::make_unique<Rede>();
    rede->dll = janela.chaveInterface();
    rede->desc = janela.descricaoInterface();
    rede->nome = janela.descricao();
    rede->comm = m_registry->CreateInterfaceFor(rede->dll);
    // When the plug-in creates no communication object, the new network is freed here and the
    // project stays unchanged.
    if (!rede->comm) {
        Mensagens::erro(QStringLiteral("A interface '%1' não criou a comunicação da rede.").arg(rede->desc),
                        this);
        return;
    }
    m_registry->ApplyDefaultConfigs(rede->dll, rede->configs, rede->comm.get());
    const QModelIndex node = m_modelo->adicionarRede(std::move(rede));
    SetProjetoModificado(true);
    m_vtRedes->setCurrentIndex(node);
    m_vtRedes->setFocus();
}

// The template is loaded before any address is asked, so a template that fails to load costs the
// user no dialog. The device reaches the model only after a unique address is accepted; cancelling
// the address dialog frees it.
void TMainForm::btAddEquipClick()
{
    // The chooser and the plug-in's address dialog take the focus.
    commitFocused();
    const QModelIndex node = focado();
    Rede *rede = m_modelo->redeDe(node);
    if (!rede) return;

    QList<TJanelaEscolhaEquips::Entrada> entradas;
    // With no catalogue instance, the chooser opens with an empty list.
    if (ListaTemplatesGlobal *catalogo = ListaTemplatesGlobal::Instance())
        for (const auto &t : catalogo->Entries())
            entradas.append({t.nome_equip, t.firmware, t.caminho, t.v_dados});
    TJanelaEscolhaEquips janela(this, entradas);
    if (janela.exec() != QDialog::Accepted || janela.arquivo().isEmpty()) return;

    auto equip = std::make_unique<Equipamento>();
    if (!equip->LoadTemplate(janela.arquivo(), true)) {
        Mensagens::erro(equip->LoadError(), this);
        return;
    }
    const auto pacote = m_registry->package(rede->dll);
    if (!pacote) {
        Mensagens::erro(QStringLiteral("A interface '%1' da rede não está carregada.").arg(rede->dll), this);
        return;
    }
    // Asks repeatedly: a duplicate address shows an error and reopens the dialog, until the user
    // cancels or gives an address not yet used in this network.
    for (;;) {
        int32_t endereco = 0;
        if (!pacote->showAddressDialog(static_cast<QWidget *>(this), &endereco)) return;
        if (Projeto::EnderecoExiste(*rede, endereco)) {
            Mensagens::erro(QStringLiteral("Este endereço já existe na rede!"), this);
            continue;
        }
        equip->SetAddress(endereco);
        equip->end_string = pacote->formatAddress(endereco);
        const QModelIndex novo = m_modelo->adicionarEquip(*rede, std::move(equip));
        // Expanding the parent makes the new node visible before it becomes current.
        m_vtRedes->expand(novo.parent());
        SetProjetoModificado(true);
        m_vtRedes->setCurrentIndex(novo);
        m_vtRedes->setFocus();
        return;
    }
}

void TMainForm::btDelRedeEquipClick()
{
    // A typed value goes in (or is refused) before the question.
    commitFocused();
    // A network node is matched before a device node; any other node, or none, returns without
    // asking.
    const QModelIndex node = focado();
    QString pergunta;
    if (Rede *rede = m_modelo->GetRede(node))
        pergunta =
            QStringLiteral("Tem certeza que deseja remover a rede \"") + rede->nome + QStringLiteral("\"?");
    else if (Equipamento *equip = m_modelo->equipDe(node))
        pergunta = QStringLiteral("Tem certeza que deseja remover o equipamento \"") + equip->nome_equip +
                   QStringLiteral("\"?");
    else
        return;
    if (!Mensagens::confirma(pergunta, true, this)) return;
    // The pages may show the device (or a device of the network) that goes.
    descartarPaginas();
    // Discarded and cleared before removal, because the pages and the undo steps may refer to the
    // device, or the network's devices, that is about to be freed.
    LimparHistorico();
    m_modelo->remover(node);
    SetProjetoModificado(true);
    // The model picks the new current node after removal; the pages and the add button follow it.
    vtRedesFocusChanged(focado());
}
