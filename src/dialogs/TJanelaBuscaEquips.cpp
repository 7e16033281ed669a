/*
 * Runs a search through a network's communication handle and lists each answering address as a
 * checkable row. Each found device is then identified, which fills in its name, firmware and
 * location. A hidden status column holds a letter: n for importable, r for an address already in
 * the project, i for a device that gave no information, t for one with no matching template. Each
 * row's colour follows that letter. Checking a refused or unidentified row is undone, and a
 * balloon says why. Stop, or the end of the search, enables Importar; selecionados returns the
 * checked and accepted rows once the dialog is accepted.
 */
#include "TJanelaBuscaEquips.h"

#include "BalaoAviso.h"
#include "Mensagens.h"
#include "PainelTitulo.h"
#include "comm/CommHandle.h"
#include "common/Guard.h"
#include "devices/ListaTemplatesGlobal.h"
#include "project/Projeto.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSizeGrip>
#include <QTimer>
#include <QTreeWidget>

const QColor TJanelaBuscaEquips::CorRepetido(255, 128, 64);
const QColor TJanelaBuscaEquips::CorSemInfo(255, 0, 0);
const QColor TJanelaBuscaEquips::CorSemModelo(128, 0, 128);

namespace
{
// How long, in milliseconds, the refusal balloon stays up.
constexpr int DuracaoRecusa = 5000;

QString letra(const QTreeWidgetItem *item)
{
    const QString s = item->text(TJanelaBuscaEquips::ColStatus);
    // A row with no letter yet counts as importable.
    return s.isEmpty() ? QStringLiteral("n") : s;
}

// Identified: the id text is a number or "-" once the answer arrived.
bool identificado(const QTreeWidgetItem *item)
{
    return !item->text(TJanelaBuscaEquips::ColId).isEmpty();
}
} // namespace

TJanelaBuscaEquips::TJanelaBuscaEquips(QWidget *owner, Rede &rede)
    : TJanelaPadrao(owner), m_rede(rede), m_lvEquips(new QTreeWidget(this)),
      m_aniBusca(new QProgressBar(this)), m_lbProcurando(rotulo(QStringLiteral("Procurando..."))),
      m_btSelTudo(new QPushButton(QStringLiteral("Selecionar tudo"), this)),
      m_btParar(new QPushButton(QStringLiteral("Parar"), this)),
      m_btImportar(new QPushButton(QStringLiteral("Importar"), this)),
      m_btCancelar(new QPushButton(QStringLiteral("Cancelar"), this)), m_grip(new QSizeGrip(this)),
      m_bhAviso(new BalaoAviso(this))
{
    setObjectName(QStringLiteral("TJanelaBuscaEquips"));
    setTitulo(QStringLiteral("Procura de equipamentos na rede"));
    m_lvEquips->setObjectName(QStringLiteral("lvEquips"));
    m_aniBusca->setObjectName(QStringLiteral("aniBusca"));
    m_lbProcurando->setObjectName(QStringLiteral("lbProcurando"));
    m_btSelTudo->setObjectName(QStringLiteral("btSelTudo"));
    m_btParar->setObjectName(QStringLiteral("btParar"));
    m_btImportar->setObjectName(QStringLiteral("btImportar"));
    m_btCancelar->setObjectName(QStringLiteral("btCancelar"));

    QFont fonte(QStringLiteral("Calibri"));
    fonte.setPixelSize(13);
    m_lvEquips->setFont(fonte);
    m_lvEquips->setColumnCount(Colunas);
    m_lvEquips->setHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Endereço"),
                                 QStringLiteral("Firmware"), QStringLiteral("Local"), QString(), QString(),
                                 QString()});
    m_lvEquips->setRootIsDecorated(false);
    m_lvEquips->setUniformRowHeights(true);
    m_lvEquips->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lvEquips->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lvEquips->setSortingEnabled(false);
    m_lvEquips->header()->setSectionsClickable(false);
    m_lvEquips->header()->setSectionsMovable(false);
    const int larguras[] = {150, 100, 65, 113};
    for (int c = 0; c < 4; ++c)
        m_lvEquips->setColumnWidth(c, larguras[c]);
    // The hidden columns carry the id, the data version and the status letter, for selecionados
    // and the refusal checks.
    for (int c : {ColId, ColVersao, ColStatus})
        m_lvEquips->setColumnHidden(c, true);

    // Indeterminate: it moves while the search goes on.
    m_aniBusca->setRange(0, 0);
    m_aniBusca->setTextVisible(false);
    m_btSelTudo->setEnabled(false);
    m_btImportar->setEnabled(false);

    setBotaoCancelar(m_btCancelar);
    connect(m_btParar, &QPushButton::clicked, this, [this] { Guard::run([this] { btPararClick(); }); });
    connect(m_btSelTudo, &QPushButton::clicked, this, [this] { Guard::run([this] { btSelTudoClick(); }); });
    connect(m_btImportar, &QPushButton::clicked, this, [this] { Guard::run([this] { btImportarClick(); }); });
    connect(m_btCancelar, &QPushButton::clicked, this, &TJanelaBuscaEquips::reject);
    connect(m_lvEquips, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        Guard::run([&] { lvEquipsItemChanged(item, column); });
    });
    // The filter catches double-clicks on the title strip to maximize or restore the dialog.
    pfTitulo()->installEventFilter(this);

    setMinimumSize(410, 315);
    resize(466, 351);
    posicionar();
    // Started from the event loop, so a failure can close the dialog the ordinary way.
    QTimer::singleShot(0, this, [this] { Guard::run([this] { iniciarBusca(); }); });
}

TJanelaBuscaEquips::~TJanelaBuscaEquips()
{
    // Stops a search that is still running and ends the identification started in iniciarBusca.
    if (m_procurando && m_rede.comm) m_rede.comm->stopSearch();
    if (m_rede.comm) m_rede.comm->identificacao().end();
}

void TJanelaBuscaEquips::iniciarBusca()
{
    if (!isVisible()) return; // closed before the event loop came round
    CommHandle *comm = m_rede.comm.get();
    // Identification starts before the search, so the rows added by the first results can already
    // be queued with identificar.
    if (comm) comm->identificacao().begin(this, [this](const EquipInfo &info) { equipInfo(info); });
    // False when there is no handle or when the search fails to start.
    m_procurando = comm && comm->startSearch(this, [this](int32_t address) { SearchCallback(address); });
    if (!m_procurando) {
        m_aniBusca->hide();
        m_lbProcurando->hide();
        Mensagens::erro(QStringLiteral("Erro ao tentar procurar equipamentos!"), this);
        reject();
    }
}

void TJanelaBuscaEquips::SearchCallback(int32_t address)
{
    // Address -1 marks the end of the search and is handled as if Stop were pressed.
    if (address == -1) {
        btPararClick();
        return;
    }
    if (m_encontrados.contains(address)) return;
    // m_encontrados grows in step with the rows, so its entry i is the address of row i.
    // selecionados relies on this, and sorting stays off so rows never move.
    m_encontrados.append(address);

    // Blocks itemChanged while the row is built, so setting its check state does not run
    // lvEquipsItemChanged.
    const QSignalBlocker semAvisos(m_lvEquips);
    auto *item = new QTreeWidgetItem;
    item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    item->setCheckState(ColNome, Qt::Unchecked);
    item->setText(ColEndereco, QString::number(static_cast<uint32_t>(address)));
    item->setText(ColStatus,
                  Projeto::EnderecoExiste(m_rede, address) ? QStringLiteral("r") : QStringLiteral("n"));
    m_lvEquips->addTopLevelItem(item);
    pintar(item);
    // The row index goes with the request and comes back as info.linha in equipInfo.
    if (m_rede.comm) m_rede.comm->identificacao().identificar(m_lvEquips->indexOfTopLevelItem(item), address);
}

void TJanelaBuscaEquips::equipInfo(const EquipInfo &info)
{
    QTreeWidgetItem *item = m_lvEquips->topLevelItem(info.linha);
    // An answer for a row that does not exist is ignored.
    if (!item) return;
    const QSignalBlocker semAvisos(m_lvEquips);
    item->setText(ColNome, info.nome);
    item->setText(ColFirmware, info.firmware);
    item->setText(ColLocal, info.local);
    item->setText(ColId, info.idText);
    item->setText(ColVersao, info.versionText);
    bool temModelo = false;
    // A template is looked up only when both the id and the version arrived as numbers rather than
    // "-".
    if (info.idText != QLatin1String("-") && info.versionText != QLatin1String("-"))
        if (ListaTemplatesGlobal *catalogo = ListaTemplatesGlobal::Instance())
            temModelo = catalogo->Find(info.idText.toUInt(), info.versionText.toUInt()).has_value();
    // A timeout marks the row i. Otherwise a missing template marks it t, replacing any earlier
    // letter, r included.
    if (info.nome == EquipInfo::Timeout)
        item->setText(ColStatus, QStringLiteral("i"));
    else if (!temModelo)
        item->setText(ColStatus, QStringLiteral("t"));
    // A refused row checked while it waited for its answer lets go now.
    if (item->checkState(ColNome) == Qt::Checked && letra(item) != QLatin1String("n"))
        item->setCheckState(ColNome, Qt::Unchecked);
    pintar(item);
}

void TJanelaBuscaEquips::pintar(QTreeWidgetItem *item)
{
    const QString l = letra(item);
    // Rows with letter n keep the list's normal text colour.
    QBrush cor = m_lvEquips->palette().brush(QPalette::Text);
    if (l == QLatin1String("r"))
        cor = CorRepetido;
    else if (l == QLatin1String("i"))
        cor = CorSemInfo;
    else if (l == QLatin1String("t"))
        cor = CorSemModelo;
    for (int c = 0; c < Colunas; ++c)
        item->setForeground(c, cor);
}

void TJanelaBuscaEquips::lvEquipsItemChanged(QTreeWidgetItem *item, int column)
{
    // Reacts only to checks in the name column. m_recusando skips the itemChanged raised by the
    // unchecking below.
    if (column != ColNome || m_recusando || item->checkState(ColNome) != Qt::Checked) return;
    const QString l = letra(item);
    QString motivo;
    if (l == QLatin1String("r"))
        motivo = QStringLiteral("Equipamento já existe na rede!");
    else if (l == QLatin1String("i"))
        motivo = QStringLiteral("Equipamento sem informações!");
    else if (l == QLatin1String("t"))
        motivo = QStringLiteral("Equipamento sem arquivo de template válido!");
    else if (!identificado(item))
        motivo = QStringLiteral("Identificação ainda não recebida");
    // A row with no reason for refusal keeps its check.
    if (motivo.isEmpty()) return;
    m_recusando = true;
    item->setCheckState(ColNome, Qt::Unchecked);
    m_recusando = false;
    const QRect linha = m_lvEquips->visualItemRect(item);
    // The balloon appears just left of and below the row's top-left corner, converted from
    // viewport to global coordinates.
    const QPoint ponto = m_lvEquips->viewport()->mapTo(this, linha.topLeft()) + QPoint(-8, 2);
    m_bhAviso->mostra(motivo, mapToGlobal(ponto), DuracaoRecusa);
}

void TJanelaBuscaEquips::btPararClick()
{
    // Reached both from the Parar button and from SearchCallback(-1); stopSearch is called in both
    // cases.
    if (m_rede.comm) m_rede.comm->stopSearch();
    m_procurando = false;
    m_aniBusca->hide();
    m_lbProcurando->hide();
    // From now on the rows can be selected all at once and imported.
    m_btImportar->setEnabled(true);
    m_btSelTudo->setEnabled(true);
    m_btParar->setEnabled(false);
}

void TJanelaBuscaEquips::btSelTudoClick()
{
    // Checking a row raises itemChanged. Only rows with letter n that are already identified get
    // checked, so none of them is refused.
    for (int i = 0; i < m_lvEquips->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_lvEquips->topLevelItem(i);
        // Rows still waiting for their answer are left for the user to check later.
        if (letra(item) == QLatin1String("n") && identificado(item))
            item->setCheckState(ColNome, Qt::Checked);
    }
}

void TJanelaBuscaEquips::btImportarClick()
{
    // Counts only the rows that are checked, have letter n and have an id, as selecionados filters
    // them.
    if (selecionados().isEmpty()) {
        Mensagens::erro(QStringLiteral("Selecione ao menos um equipamento!"), this);
        return;
    }
    accept();
}

QList<TJanelaBuscaEquips::Selecionado> TJanelaBuscaEquips::selecionados() const
{
    QList<Selecionado> lista;
    for (int i = 0; i < m_lvEquips->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_lvEquips->topLevelItem(i);
        if (item->checkState(ColNome) != Qt::Checked || letra(item) != QLatin1String("n") ||
            !identificado(item))
            continue;
        Selecionado s;
        s.nome = item->text(ColNome);
        // Row i's address, found through the order SearchCallback keeps.
        s.endereco = m_encontrados.value(i);
        s.local = item->text(ColLocal);
        // A row reaches here only with letter n after its answer, which means the catalogue found
        // a template, so both texts are numbers.
        s.id_equip = item->text(ColId).toUInt();
        s.v_dados = item->text(ColVersao).toUInt();
        lista.append(s);
    }
    return lista;
}

void TJanelaBuscaEquips::posicionar()
{
    // Two rows under the list: the search commands, then the busy indicator and the closing buttons.
    const int w = width(), h = height();
    // Example: at the starting height of 351, baixo is 318 and meio is 287. The list starts at 38
    // and ends at 279, 8 pixels above meio.
    const int baixo = h - 33, meio = baixo - 31;
    m_lvEquips->setGeometry(8, PainelTitulo::Altura + 8, w - 16, meio - PainelTitulo::Altura - 16);
    m_aniBusca->setGeometry(8, baixo + 5, 24, 14);
    m_lbProcurando->setGeometry(38, baixo, std::max(100, m_lbProcurando->sizeHint().width()), 24);
    // Places buttons from the right edge leftwards, each at least 90 wide and 6 apart; the first
    // button named is the rightmost.
    auto fila = [w](int y, std::initializer_list<QPushButton *> botoes) {
        int x = w - 8;
        for (QPushButton *b : botoes) {
            const int largura = std::max(90, b->sizeHint().width());
            x -= largura;
            b->setGeometry(x, y, largura, 25);
            x -= 6;
        }
    };
    fila(meio, {m_btParar, m_btSelTudo});
    fila(baixo, {m_btCancelar, m_btImportar});
    // The size grip fills the 12-pixel bottom-right corner.
    m_grip->setGeometry(w - 12, h - 12, 12, 12);
}

void TJanelaBuscaEquips::resizeEvent(QResizeEvent *event)
{
    TJanelaPadrao::resizeEvent(event);
    // Placement is manual, so it is rerun on every resize.
    posicionar();
}

void TJanelaBuscaEquips::hideEvent(QHideEvent *event)
{
    // Takes the balloon down so it does not stay on screen after the dialog hides.
    m_bhAviso->retira();
    TJanelaPadrao::hideEvent(event);
}

bool TJanelaBuscaEquips::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pfTitulo() && event->type() == QEvent::MouseButtonDblClick) {
        if (isMaximized())
            showNormal();
        else
            showMaximized();
        // Consumes the double-click, so the title strip gets no further handling of it.
        return true;
    }
    return TJanelaPadrao::eventFilter(watched, event);
}
