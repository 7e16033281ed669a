/*
 * Builds and runs the editing pages of one device: a tab and scroll area per variable group, and
 * per variable a row with a description, an editor chosen by type, optional unit and info labels,
 * and a bevelled line for headings. Rows live in m_linhas, indexed like m_paginas and m_larguras;
 * m_editores maps each editor to its variable, kind, page and last committed text. dispor() places
 * a page's rows for a width. Leaving an editor commits it through editExit(), AplicarValor() and
 * alterado(), which emits valorAlterado and deviceModified. A filter hides rows and tabs and lists
 * matches.
 */
#include "EditorPaginas.h"

#include "common/Guard.h"
#include "common/Regional.h"
#include "devices/DeviceText.h"
#include "devices/Equipamento.h"
#include "dialogs/DigitacaoHora.h"
#include "dialogs/Mensagens.h"
#include "dialogs/TFrBacnetObj.h"
#include "dialogs/TJanelaBitString.h"
#include "dialogs/TJanelaProgHoraria.h"
#include "model/ListaItens.h"
#include "model/VarBacnetObject.h"
#include "model/VarBitString.h"
#include "model/VarDateTime.h"
#include "model/VarIP.h"
#include "model/VarLista.h"
#include "model/VarProgHoraria.h"
#include "model/VarStruct.h"
#include "model/VarText.h"
#include "model/Variavel.h"
#include "project/ExportaConfig.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTimeEdit>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// The empty date of a variable that allows one: QDateEdit's own lowest date, shown as "00/00".
const QDate DataVazia(1752, 9, 14);
const QString TextoDataVazia = QStringLiteral("00/00");
// Caps the heading level taken from a separator's offset: an offset of 100 indents as level 64.
constexpr int NivelMaximoSeparador = 64;

// Only trailing whitespace goes: "ab  " becomes "ab", "  ab" stays as it is, and a text of blanks
// alone becomes empty.
QString semBrancosFinais(const QString &texto)
{
    qsizetype n = texto.size();
    while (n > 0 && texto.at(n - 1).isSpace())
        --n;
    return texto.left(n);
}

QString formatoData(bool ano)
{
    // With "/" as the regional separator this gives "dd/MM/yyyy", or "dd/MM" without the year.
    const QString sep = Regional::dateSeparator();
    return QStringLiteral("dd") + sep + QStringLiteral("MM") +
           (ano ? sep + QStringLiteral("yyyy") : QString());
}

QString formatoHora(bool segundos)
{
    const QString sep = Regional::timeSeparator();
    return QStringLiteral("HH") + sep + QStringLiteral("mm") +
           (segundos ? sep + QStringLiteral("ss") : QString());
}

// The integer part is the day count, and 0 there means no date, so a value of 0.75 counts as empty
// too.
bool semData(const Var::VarDate &var)
{
    return std::trunc(var.GetValue()) == 0;
}

// The last entry carrying the value, or -1.
int entradaDoValor(const QComboBox *combo, const QString &valorTexto)
{
    // Text that is not a number matches nothing; setCurrentIndex(-1) then shows the list with no
    // selection.
    const auto valor = Regional::parseInteger(valorTexto);
    if (!valor) return -1;
    // Compared as 32-bit numbers: a value above 2^31 reads back negative.
    for (int i = combo->count() - 1; i >= 0; --i)
        if (static_cast<uint32_t>(combo->itemData(i).toLongLong()) == static_cast<uint32_t>(*valor)) return i;
    return -1;
}

uint32_t numeroIP(const QString &valorTexto)
{
    const auto v = Regional::parseInteger(valorTexto);
    // Text that is not a number is shown as the address of 0.
    return v ? static_cast<uint32_t>(*v) : 0;
}

void colorir(QWidget *editor, bool padrao)
{
    // Black marks a variable at its default, red one that differs.
    const QColor cor = padrao ? QColor(Qt::black) : QColor(Qt::red);
    QPalette pal = editor->palette();
    // Nothing to do when Text and ButtonText already have the colour; WindowText is not compared.
    if (pal.color(QPalette::Text) == cor && pal.color(QPalette::ButtonText) == cor) return;
    pal.setColor(QPalette::Text, cor);
    pal.setColor(QPalette::ButtonText, cor);
    pal.setColor(QPalette::WindowText, cor);
    editor->setPalette(pal);
}

QFont fonteLinhas()
{
    QFont fonte(QStringLiteral("Calibri"));
    fonte.setPointSize(10);
    return fonte;
}

// Digits and dots in the shape of an address, whatever the numbers: an octet above 255 is
// typed as it is and refused with the variable's message, never cut to fit.
const QRegularExpression &expressaoIP()
{
    static const QRegularExpression re(QStringLiteral(R"((?:\d{0,3}\.){0,3}\d{0,3})"));
    return re;
}
} // namespace

EditorPaginas::EditorPaginas(QTabBar *tbEquip, QStackedWidget *pcEquip, QWidget *mainWindow)
    : QObject(mainWindow), m_tbEquip(tbEquip), m_pcEquip(pcEquip), m_mainWindow(mainWindow)
{
    // So the signal's argument can also travel queued and be recorded.
    qRegisterMetaType<Equipamento *>();
    // Application-wide, so every focus move in any window reaches focusChanged, which drops the
    // ones that are not about this window.
    connect(qApp, &QApplication::focusChanged, this, &EditorPaginas::focusChanged);
    // The page control's resizes reach eventFilter, which keeps the tab bar as wide.
    if (m_pcEquip) m_pcEquip->installEventFilter(this);
}

EditorPaginas::~EditorPaginas()
{
    // Going down with the window: nothing is committed or shown any more.
    disconnect(qApp, &QApplication::focusChanged, this, &EditorPaginas::focusChanged);
    // Clearing the maps first means filter events from the dying pages find no editor or row.
    disconnect(m_conexaoTab);
    m_descartando = true;
    m_editores.clear();
    m_linhas.clear();
    m_larguras.clear();
    // A page already destroyed leaves a null QPointer, and deleting null does nothing.
    for (QPointer<QScrollArea> &pagina : m_paginas)
        delete pagina.data();
}

QScrollArea *EditorPaginas::pagina(int index) const
{
    // Null for an index out of range or a page already destroyed.
    return index >= 0 && index < paginaCount() ? m_paginas[static_cast<size_t>(index)].data() : nullptr;
}

QWidget *EditorPaginas::editorDe(const Var::Variavel *var) const
{
    // A linear search; struct members are found as rows of their own.
    for (const auto &[editor, dados] : m_editores)
        if (dados.var == var) return const_cast<QWidget *>(editor);
    return nullptr;
}

// ---- building ----

const QString EditorPaginas::MsgPaginaDanificada = QStringLiteral(
    "Os dados guardados deste equipamento estão danificados. Leia o equipamento para recuperá-los.");

void EditorPaginas::MontarPaginas(Equipamento &equip)
{
    // Commits the focused editor of the previous device and clears its pages before anything of
    // the new one is built.
    Descartar();
    if (!m_tbEquip || !m_pcEquip) return;
    m_equip = &equip;
    // Painting is off while rows are created, and afterwards goes back to its former state instead
    // of simply being turned on.
    const bool atualizava = m_pcEquip->updatesEnabled();
    m_pcEquip->setUpdatesEnabled(false);
    {
        // Adding tabs and choosing the first emits currentChanged; the blocker keeps other
        // receivers from seeing each step, and tbEquipTabSelected is connected only afterwards.
        const QSignalBlocker bloqueio(m_tbEquip);
        for (uint32_t i = 0; i < equip.GetGroupCount(); ++i) {
            const Equipamento::GrupoVars &grupo = equip.GetGroup(i);
            // A struct contributes one row per member.
            std::vector<Var::Variavel *> linhas;
            // Reserves one row per variable; a struct adds more as it grows.
            linhas.reserve(grupo.vars.size());
            for (const auto &var : grupo.vars) {
                if (auto *estrutura = dynamic_cast<Var::VarStruct *>(var.get())) {
                    for (uint32_t m = 0; m < estrutura->Count(); ++m)
                        linhas.push_back(&estrutura->At(m));
                } else {
                    linhas.push_back(var.get());
                }
            }
            // The row list is pushed before criarPagina because CriarLinha appends to
            // m_linhas.back().
            m_linhas.emplace_back();
            QScrollArea *pagina = criarPagina(grupo.descricao, linhas);
            m_paginas.emplace_back(pagina);
            // -1 means the page has not yet been laid out at a real width.
            m_larguras.push_back(-1);
            // A first layout at an estimated width; the viewport's resize once shown lays the page
            // out again at the real one.
            dispor(m_paginas.size() - 1, larguraEstimada(pagina, m_linhas.back().size()));
            m_pcEquip->addWidget(pagina);
            m_tbEquip->addTab(grupo.descricao);
        }
        if (!m_paginas.empty()) {
            m_tbEquip->setCurrentIndex(0);
            m_pcEquip->setCurrentWidget(m_paginas.front());
        }
    }
    // Connected only once the tabs exist; Descartar disconnects it.
    m_conexaoTab = connect(m_tbEquip, &QTabBar::currentChanged, this, &EditorPaginas::tbEquipTabSelected);
    FormResize();
    // An active filter carries over to the new device.
    if (filtroAtivo()) aplicarFiltro();
    m_pcEquip->setUpdatesEnabled(atualizava);
}

QScrollArea *EditorPaginas::criarPagina(const QString &descricao, const std::vector<Var::Variavel *> &linhas)
{
    auto *pagina = new QScrollArea;
    // The page is not yet in m_paginas, so the first is named sbPagina0.
    pagina->setObjectName(QStringLiteral("sbPagina") + QString::number(m_paginas.size()));
    pagina->setAccessibleName(descricao);
    pagina->setFrameShape(QFrame::StyledPanel);
    pagina->setFocusPolicy(Qt::ClickFocus);
    // The content keeps the size dispor() gives it, so a wide row scrolls sideways instead of
    // being squeezed.
    pagina->setWidgetResizable(false);

    auto *conteudo = new QWidget;
    conteudo->setFont(fonteLinhas());
    // A damaged device's page gets only the warning and no rows, so the filter and MostrarVariavel
    // find nothing on it.
    if (m_equip && m_equip->Danificado()) {
        // Its values are its template's defaults: nothing to edit until it is read again.
        auto *aviso = new QLabel(MsgPaginaDanificada, conteudo);
        aviso->setObjectName(QStringLiteral("lbDanificado"));
        aviso->setToolTip(m_equip->MotivoDanificado());
        aviso->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    } else {
        for (Var::Variavel *var : linhas)
            CriarLinha(*var, conteudo, pagina);
    }
    pagina->setWidget(conteudo);
    // Resizes of the viewport relayout the page; wheel events and clicks on the viewport and the
    // content scroll the page and take the focus.
    pagina->viewport()->installEventFilter(this);
    conteudo->installEventFilter(this);
    return pagina;
}

int EditorPaginas::larguraEstimada(const QScrollArea *pagina, size_t linhas) const
{
    // Before the page is shown: the page control's size less the page's frame, and less the
    // vertical scroll bar when the rows will not fit in height.
    if (!m_pcEquip) return LarguraRotuloMinima + LarguraEditorMinima;
    // Example: in an 800 by 500 contents rectangle with 1-pixel frames the area is 798 by 498.
    const QRect area =
        m_pcEquip->contentsRect().adjusted(0, 0, -2 * pagina->frameWidth(), -2 * pagina->frameWidth());
    int largura = area.width();
    // The rows' total height decides whether the scroll bar will take room from the width; the
    // result never falls below the two minimum column widths.
    if (PrimeiraLinhaY + AlturaLinha * static_cast<qsizetype>(linhas) + 8 > area.height())
        largura -= pagina->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, pagina);
    return std::max(largura, LarguraRotuloMinima + LarguraEditorMinima);
}

QWidget *EditorPaginas::CriarLinha(Var::Variavel &var, QWidget *conteudo, QScrollArea *pagina)
{
    const bool separador = var.GetTipo() == Var::TipoSeparador;

    Linha linha;
    linha.var = &var;
    linha.separador = separador;
    // For a separator, offset is taken as the heading level: offset 3 indents as level 3. Other
    // rows are level 0.
    linha.nivel = separador ? std::min<uint32_t>(var.offset, NivelMaximoSeparador) : 0;

    auto *descricao = new QLabel(var.GetDescricao(), conteudo);
    descricao->setObjectName(QStringLiteral("lbDescricao"));
    if (separador) {
        QFont negrito = conteudo->font();
        negrito.setBold(true);
        descricao->setFont(negrito);
    }
    linha.descricao = descricao;
    // Natural sizes are taken once here; dispor compares them with the room it has, to keep labels
    // on one line or wrap them.
    linha.tamDescricao = descricao->sizeHint();

    Tipo tipo = Tipo::Texto;
    QWidget *editor = criarEditor(var, conteudo, tipo);
    if (editor) {
        registrar(editor, var, tipo, pagina);
        linha.editor = editor;
        // The editor's natural width, which dispor may shrink on a narrow page but never widens.
        linha.larguraEditor = editor->width();
    }

    if (!var.GetUnidade().isEmpty()) {
        auto *unidade = new QLabel(var.GetUnidade(), conteudo);
        unidade->setObjectName(QStringLiteral("lbUnidade"));
        linha.unidade = unidade;
        linha.tamUnidade = unidade->sizeHint();
    }
    if (!var.GetInfo().isEmpty()) {
        auto *info = new QLabel(var.GetInfo(), conteudo);
        info->setObjectName(QStringLiteral("lbInfo"));
        QFont italico = conteudo->font();
        italico.setItalic(true);
        info->setFont(italico);
        linha.info = info;
        linha.tamInfo = info->sizeHint();
    }
    if (separador) {
        // A bevelled line along the bottom of the heading's box, to the page's right edge.
        auto *traco = new QFrame(conteudo);
        traco->setObjectName(QStringLiteral("lnSeparador"));
        // Transparent to the mouse, so clicks reach the page behind it.
        traco->setAttribute(Qt::WA_TransparentForMouseEvents);
        traco->setFrameShape(QFrame::HLine);
        traco->setFrameShadow(QFrame::Sunken);
        // Lowered beneath the heading's label, which it overlaps.
        traco->lower();
        linha.traco = traco;
    }
    // Rows go to the page being built; with no page list pushed yet the row is dropped.
    if (!m_linhas.empty()) m_linhas.back().push_back(std::move(linha));
    return editor;
}

namespace
{
// A label on one line when it fits in `maxima` pixels, else wrapped at that width. Returns its
// bottom.
int colocarRotulo(QLabel *rotulo, int x, int y, int maxima, QSize natural)
{
    // Never narrower than 24 pixels. Word wrap is changed only when it differs, and a wrapped
    // label is as tall as its text needs at that width but never shorter than one line.
    maxima = std::max(maxima, 24);
    if (natural.width() <= maxima) {
        if (rotulo->wordWrap()) rotulo->setWordWrap(false);
        rotulo->setGeometry(x, y, natural.width(), natural.height());
    } else {
        if (!rotulo->wordWrap()) rotulo->setWordWrap(true);
        rotulo->setGeometry(x, y, maxima, std::max(natural.height(), rotulo->heightForWidth(maxima)));
    }
    return y + rotulo->height();
}

// The narrowest an editor may become on a narrow page.
int larguraMinima(const QWidget *editor, int natural)
{
    // The editor's own minimum, when set, wins over LarguraEditorMinima, and an editor never grows
    // past its natural width: natural 80 with a minimum of 120 stays 80.
    if (const int propria = editor->minimumWidth(); propria > 0) return std::min(natural, propria);
    return std::min(natural, EditorPaginas::LarguraEditorMinima);
}
} // namespace

void EditorPaginas::dispor(size_t p, int largura)
{
    // A destroyed page, or one without rows, has nothing to place.
    QScrollArea *area = p < m_paginas.size() ? m_paginas[p].data() : nullptr;
    if (!area || !area->widget() || p >= m_linhas.size()) return;
    QWidget *conteudo = area->widget();
    std::vector<Linha> &linhas = m_linhas[p];
    if (m_larguras.size() < m_paginas.size()) m_larguras.resize(m_paginas.size(), -1);
    // The width asked for is stored before the floor below, so eventFilter can compare it with the
    // viewport's.
    m_larguras[p] = largura;
    largura = std::max(largura, LarguraRotuloMinima + LarguraEditorMinima);

    int direita = 0; // the rightmost part
    int y = PrimeiraLinhaY;
    if (auto *aviso =
            conteudo->findChild<QLabel *>(QStringLiteral("lbDanificado"), Qt::FindDirectChildrenOnly)) {
        // The damaged-device warning sits 16 pixels in and wraps to the page width; the rows
        // follow under it.
        y = colocarRotulo(aviso, 16, y, largura - 16 - MargemDireita, aviso->sizeHint());
        direita = aviso->geometry().right();
    }

    // The editor column stands at x 300 while the widest editor fits beside it; on a narrower
    // page it moves left, taking from the label column and then from the left margin.
    int maisLargo = 0;
    // A BACnet frame counts for at most TFrBacnetObj::Largura here.
    for (const Linha &l : linhas)
        if (l.visivel && l.editor)
            maisLargo = std::max(maisLargo, std::min(l.larguraEditor, TFrBacnetObj::Largura));
    // Room left of the widest editor; while it is large, margem stays at DescricaoX and editorX at
    // EditorX.
    const int livre = largura - maisLargo - MargemDireita;
    const int margem = std::clamp(livre - LarguraRotuloMinima - EspacoRotulo, MargemMinima, DescricaoX);
    // As the page narrows, the editor column first moves left down to DescricaoX +
    // LarguraRotuloMinima + EspacoRotulo, leaving the label column at its minimum; then the margin
    // shrinks with it down to MargemMinima; below that editorX stays put and the editors
    // themselves shrink.
    const int editorX = std::clamp(livre, margem + LarguraRotuloMinima + EspacoRotulo, EditorX);

    for (Linha &l : linhas) {
        for (QWidget *parte :
             {static_cast<QWidget *>(l.descricao), l.editor, static_cast<QWidget *>(l.unidade),
              static_cast<QWidget *>(l.info), static_cast<QWidget *>(l.traco)})
            if (parte) parte->setVisible(l.visivel);
        // Hidden rows take no height; their parts were hidden just above.
        if (!l.visivel) continue;
        int baixo = y; // the lowest label of the row

        if (l.separador) {
            // Headings step in by half the margin per level.
            const int x = margem / 2 + margem / 2 * static_cast<int>(l.nivel);
            // The indent is half the margin per level, counting level 0: with a margin of 16,
            // level 0 starts at 8 and level 2 at 24.
            baixo = colocarRotulo(l.descricao, x, y, largura - x - MargemDireita, l.tamDescricao);
            // The line runs under the heading's 20-pixel box, or under its last line when wrapped.
            const int alto = l.descricao->wordWrap() ? baixo - y + 2 : 20;
            // The line runs at least to the page's right margin, and further when the heading is
            // wider.
            const int comprido = std::max(l.descricao->width(), largura - x - MargemDireita);
            l.traco->setGeometry(x, y, comprido, alto);
            // The 2-pixel frame sits on the bottom of the line's box.
            l.traco->setFrameRect(QRect(0, alto - 2, comprido, 2));
            direita = std::max(direita, l.traco->geometry().right());
        } else {
            // The gap that a standard-width editor leaves before the unit column, kept after a
            // narrowed or widened editor too.
            constexpr int espacoUnidade = UnidadeX - EditorX - LarguraEditor;
            constexpr int espacoInfo = 8;
            int editorDireita = editorX;
            int editorBaixo = y;
            if (l.editor) {
                const int unidade = l.unidade ? l.tamUnidade.width() + espacoUnidade : 0;
                const int espaco = largura - editorX - MargemDireita - unidade;
                // Natural width, shrunk to the room beside the unit but not below larguraMinima.
                // Natural 200 with 150 of room gives 150; with 90 of room and a minimum of 120 it
                // gives 120, and the content widens.
                const int w =
                    std::min(l.larguraEditor, std::max(espaco, larguraMinima(l.editor, l.larguraEditor)));
                l.editor->setGeometry(editorX, y - 2, w, l.editor->height());
                editorDireita = editorX + w;
                // One past the editor's bottom edge, for placing parts below it.
                editorBaixo = l.editor->geometry().bottom() + 1;
                direita = std::max(direita, l.editor->geometry().right());
            }
            // The label column runs from the margin to the editor column, and the label wraps when
            // it is narrower than the label's text.
            baixo = colocarRotulo(l.descricao, margem, y, editorX - EspacoRotulo - margem, l.tamDescricao);
            direita = std::max(direita, l.descricao->geometry().right());
            // What finds no room beside the row goes under its editor, from the editor's left.
            const int abaixo = std::max(editorBaixo, y + l.tamDescricao.height()) + 2;
            int abaixoX = editorX;
            // Unit and info keep their columns unless a wide editor pushes them along.
            int infoX = std::max(editorX + InfoX - EditorX, editorDireita + espacoInfo);
            // Set when the unit went under the editor; the info then follows it there.
            bool infoAbaixo = false;
            if (l.unidade) {
                // Its column while there is room for it; never over the editor.
                const int x = std::max(
                    std::min(editorX + UnidadeX - EditorX, largura - MargemDireita - l.tamUnidade.width()),
                    editorDireita + espacoUnidade);
                // The unit stays in the row when it fits before the right margin; otherwise it
                // goes under the editor, with the info after it.
                if (x + l.tamUnidade.width() <= largura - MargemDireita) {
                    baixo =
                        std::max(baixo, colocarRotulo(l.unidade, x, y, l.tamUnidade.width(), l.tamUnidade));
                    infoX = std::max(infoX, l.unidade->geometry().right() + 1 + espacoInfo);
                } else {
                    baixo = std::max(
                        baixo, colocarRotulo(l.unidade, abaixoX, abaixo, l.tamUnidade.width(), l.tamUnidade));
                    abaixoX = l.unidade->geometry().right() + 1 + espacoInfo;
                    infoAbaixo = true;
                }
                direita = std::max(direita, l.unidade->geometry().right());
            }
            if (l.info) {
                const int espaco = largura - infoX - MargemDireita;
                // The info stays in the row when it fits whole, or when at least LarguraInfoMinima
                // is left for it to wrap in.
                if (!infoAbaixo && (l.tamInfo.width() <= espaco || espaco >= LarguraInfoMinima)) {
                    baixo = std::max(baixo, colocarRotulo(l.info, infoX, y, espaco, l.tamInfo));
                } else {
                    // As wide as the page allows; after a unit put there, or under it when narrow.
                    int x = abaixoX;
                    int topo = abaixo;
                    // With too little room after a unit placed below, the info starts a line of
                    // its own under it, at the editor's left.
                    if (largura - x - MargemDireita < std::min(l.tamInfo.width(), LarguraInfoMinima) &&
                        x > editorX) {
                        x = editorX;
                        topo = baixo + 2;
                    }
                    baixo = std::max(baixo,
                                     colocarRotulo(l.info, x, topo, largura - x - MargemDireita, l.tamInfo));
                }
                direita = std::max(direita, l.info->geometry().right());
            }
            // When a label wrapped, the row reaches down past the editor too. The row then
            // advances by AlturaLinha plus whatever it holds beyond one label line, so a
            // description wrapped to 30 more pixels makes the row 30 pixels taller.
            if (baixo > y + l.tamDescricao.height()) baixo = std::max(baixo, editorBaixo);
        }
        // Rows of one line keep their 27 pixels; a wrapped one grows by what it holds.
        y += std::max(AlturaLinha, baixo - y + AlturaLinha - l.tamDescricao.height());
    }
    // At least as wide as the page, and wider when a part reaches past it, so the page scrolls
    // sideways; 8 pixels of room stay under the last row.
    conteudo->resize(std::max(largura, direita + 1 + MargemDireita), y + 8);
}

QWidget *EditorPaginas::criarEditor(Var::Variavel &var, QWidget *conteudo, Tipo &tipo)
{
    // The current value's text fills the new editor. A variable whose type does not match its
    // class gets no editor, and its row shows labels only.
    const QString valor = var.GetValueAsString();
    switch (var.GetTipo()) {
    case Var::TipoUnsigned:
    case Var::TipoSigned:
    case Var::TipoFloat:
    case Var::TipoString: {
        auto *edit = new QLineEdit(conteudo);
        if (auto *texto = dynamic_cast<Var::VarString *>(&var)) {
            // Capped at 32767, QLineEdit's own upper limit; a fixed-size string is shown without
            // its padding blanks.
            edit->setMaxLength(static_cast<int>(std::min<uint32_t>(texto->max_size, 32767)));
            edit->setText(semBrancosFinais(valor));
        } else {
            edit->setText(valor);
        }
        // Long text shows from its start.
        edit->setCursorPosition(0);
        edit->resize(LarguraEditor, edit->sizeHint().height());
        tipo = Tipo::Texto;
        return edit;
    }
    case Var::TipoLista: {
        auto *lista = dynamic_cast<Var::VarLista *>(&var);
        if (!lista) return nullptr;
        auto *combo = new QComboBox(conteudo);
        combo->setEditable(false);
        if (const Lista::ListaItens *itens = lista->GetLista()) {
            for (uint32_t i = 0; i < itens->Count(); ++i)
                combo->addItem(itens->At(i).descricao, static_cast<qlonglong>(itens->At(i).valor));
        }
        // A value with no entry leaves the list without a selection.
        combo->setCurrentIndex(entradaDoValor(combo, valor));
        // At least the standard editor width, and wider when an entry needs it.
        combo->resize(std::max(LarguraEditor, combo->sizeHint().width()), combo->sizeHint().height());
        // activated fires only on the user's choice, not on setCurrentIndex, and commits at once.
        connect(combo, &QComboBox::activated, this, [this, combo] { editExit(combo); });
        tipo = Tipo::Lista;
        return combo;
    }
    case Var::TipoDate: {
        auto *data = dynamic_cast<Var::VarDate *>(&var);
        if (!data) return nullptr;
        auto *editor = new QDateEdit(conteudo);
        editor->setDisplayFormat(formatoData(data->ano));
        // With zero, DataVazia becomes the lowest date and is shown as "00/00".
        if (data->zero) {
            editor->setMinimumDate(DataVazia);
            editor->setSpecialValueText(TextoDataVazia);
        } else {
            // No sentinel: the lowest date is an ordinary one.
            editor->setSpecialValueText(QString());
        }
        // The date is set before dateChanged is connected below, so the first value does not count
        // as an edit.
        if (data->zero && semData(*data))
            editor->setDate(DataVazia);
        else if (const auto d = Regional::parseDate(valor))
            editor->setDate(*d);
        editor->resize(LarguraEditor, editor->sizeHint().height());
        connect(editor, &QDateEdit::dateChanged, this, [this, editor] {
            // Every change, whether typed or set by the key handling in eventFilter, makes
            // editExit apply the date.
            if (Editor *dados = dadosEditor(editor)) dados->alterado = true;
        });
        tipo = Tipo::Data;
        return editor;
    }
    case Var::TipoTime: {
        auto *hora = dynamic_cast<Var::VarTime *>(&var);
        if (!hora) return nullptr;
        auto *editor = new QTimeEdit(conteudo);
        editor->setDisplayFormat(formatoHora(hora->segundos));
        DigitacaoHora::preparar(editor);
        // Text the regional parser rejects leaves the editor at its own default time.
        if (const auto t = Regional::parseTime(valor)) editor->setTime(*t);
        editor->resize(LarguraEditor, editor->sizeHint().height());
        tipo = Tipo::Hora;
        return editor;
    }
    case Var::TipoIP: {
        auto *edit = new QLineEdit(conteudo);
        // Owned by the edit.
        edit->setValidator(new QRegularExpressionValidator(expressaoIP(), edit));
        // Shown from the stored number, so the text is always in dotted form.
        edit->setText(Var::VarIP::toDotted(numeroIP(valor)));
        edit->resize(LarguraEditor, edit->sizeHint().height());
        tipo = Tipo::IP;
        return edit;
    }
    case Var::TipoProgHoraria:
    case Var::TipoBitString: {
        const bool programacao = var.GetTipo() == Var::TipoProgHoraria;
        if (programacao ? !dynamic_cast<Var::VarProgHoraria *>(&var)
                        : !dynamic_cast<Var::VarBitString *>(&var))
            return nullptr;
        auto *botao = new QPushButton(QStringLiteral("Configurar..."), conteudo);
        // At least 75 pixels wide, at the fixed button height.
        botao->resize(std::max(75, botao->sizeHint().width()), AlturaBotao);
        if (programacao)
            connect(botao, &QPushButton::clicked, this, [this, botao] { phClick(botao); });
        else
            connect(botao, &QPushButton::clicked, this, [this, botao] { bsClick(botao); });
        tipo = programacao ? Tipo::ProgHoraria : Tipo::BitString;
        return botao;
    }
    case Var::TipoBacnetObject: {
        auto *objeto = dynamic_cast<Var::VarBacnetObject *>(&var);
        if (!objeto) return nullptr;
        auto *frame = new TFrBacnetObj(*objeto, conteudo);
        // Written straight into the variable; the device is marked like with the other editors.
        connect(frame, &TFrBacnetObj::valorAlterado, this, [this, frame] { alterado(frame); });
        // The frame writes its variable itself, so editExit only makes it take a typed number.
        tipo = Tipo::BacnetObj;
        return frame;
    }
    default: // "separador" and a struct inside a struct: labels only
        return nullptr;
    }
}

void EditorPaginas::registrar(QWidget *editor, Var::Variavel &var, Tipo tipo, QScrollArea *pagina)
{
    // The value's text forms now are the baseline: alterado() reports them as the "before" of the
    // next change.
    m_editores[editor] =
        Editor{&var, tipo, pagina, false, DeviceText::valueText(var), ExportaConfig::textoValor(var)};
    // Right from the first display, not only once the editor was left.
    colorir(editor, var.IsDefault());
    // The wheel and the empty-date key pass through here, for the editor and its inner parts.
    // No focus by the wheel either: a page scrolled over a list must not change its value.
    QList<QWidget *> partes = editor->findChildren<QWidget *>();
    // The editor itself is filtered too, not only its inner parts.
    partes.prepend(editor);
    for (QWidget *parte : partes) {
        parte->installEventFilter(this);
        // WheelFocus becomes StrongFocus, so a wheel turned over a part no longer gives it the
        // focus.
        if (parte->focusPolicy() == Qt::WheelFocus) parte->setFocusPolicy(Qt::StrongFocus);
    }
}

EditorPaginas::Editor *EditorPaginas::dadosEditor(QWidget *editor)
{
    const auto it = m_editores.find(editor);
    // Null for a widget that is not registered, such as one from pages already discarded.
    return it == m_editores.end() ? nullptr : &it->second;
}

QWidget *EditorPaginas::editorContendo(QWidget *w) const
{
    // An inner part, such as a spin box's line edit, leads to the editor that holds it; the walk
    // stops at a window, so a dialog's widgets never count.
    for (; w; w = w->parentWidget()) {
        if (m_editores.count(w)) return w;
        if (w->isWindow()) break;
    }
    return nullptr;
}

// ---- discarding ----

void EditorPaginas::Descartar()
{
    // The focused editor commits first, while its device and row still exist.
    CommitFocused();
    // The tab handler goes before the tabs, so removing them calls nothing.
    disconnect(m_conexaoTab);
    m_editores.clear();
    m_linhas.clear();
    m_larguras.clear();
    m_ocorrencias.clear();
    // -1: no current match.
    m_atual = -1;
    m_destacado = nullptr;
    m_equip = nullptr;
    if (m_tbEquip) {
        const QSignalBlocker bloqueio(m_tbEquip);
        while (m_tbEquip->count() > 0)
            m_tbEquip->removeTab(m_tbEquip->count() - 1);
    }
    // The focus leaving the doomed editors commits nothing more.
    const bool descartava = std::exchange(m_descartando, true);
    std::vector<QPointer<QScrollArea>> paginas;
    // The list is emptied before deleting, so events from the dying pages find no page.
    paginas.swap(m_paginas);
    for (QPointer<QScrollArea> &pagina : paginas) {
        if (!pagina) continue;
        // Taken out of the stack before it is deleted.
        if (m_pcEquip) m_pcEquip->removeWidget(pagina);
        delete pagina.data();
    }
    m_descartando = descartava;
}

// ---- committing ----

bool EditorPaginas::CommitFocused()
{
    // The window's own focus widget: another window may be active (a menu, a dialog about to run).
    QWidget *foco = m_mainWindow ? m_mainWindow->window()->focusWidget() : QApplication::focusWidget();
    // Any widget inside an editor counts; with no editor focused there is nothing to commit, and
    // the result is true.
    QWidget *editor = editorContendo(foco);
    return editor ? editExit(editor) : true;
}

// m_aplicando stops a message box shown during a commit, which moves the focus, from starting
// another commit.
void EditorPaginas::focusChanged(QWidget *old, QWidget *now)
{
    // No focus widget: the window lost activation (or a widget is going away); nothing is left.
    if (!now || !old || m_aplicando || m_descartando || !m_mainWindow) return;
    // Focus in another window (a message box, a dialog) is not leaving the control either.
    if (now->window() != m_mainWindow->window()) return;
    QWidget *editor = editorContendo(old);
    // Focus moving inside the editor, to one of its parts, is not leaving it.
    if (!editor || editor == now || editor->isAncestorOf(now)) return;
    editExit(editor);
}

bool EditorPaginas::editExit(QWidget *control)
{
    // Returns false only when the variable refused the value; unregistered widgets and re-entry
    // return true and do nothing.
    Editor *dados = dadosEditor(control);
    if (!dados || m_aplicando) return true;
    m_aplicando = true;
    Var::Variavel &var = *dados->var;
    // The value before the commit, compared at the end to decide whether alterado() runs.
    const QString old = var.GetValueAsString();
    bool ok = true;
    bool colore = true;

    switch (dados->tipo) {
    case Tipo::Texto: {
        auto *edit = static_cast<QLineEdit *>(control);
        const QString mostrado = var.GetTipo() == Var::TipoString ? semBrancosFinais(old) : old;
        // Text as shown: a fixed field's trailing blanks are not an edit.
        if (edit->text() != mostrado) {
            // A refused text leaves the variable as it was, and the field then shows the
            // variable's value again.
            ok = AplicarValor(var, edit->text());
            const QString agora = var.GetValueAsString();
            const QString exibir = var.GetTipo() == Var::TipoString ? semBrancosFinais(agora) : agora;
            // Also when it stands: the typing is now an undo step of the project, not of the field.
            const bool mantido = ok && edit->text() == exibir;
            // The cursor keeps its place only when the text stood as typed; otherwise the
            // normalised or restored value shows from its start.
            const int cursor = edit->cursorPosition();
            edit->setText(exibir);
            edit->setCursorPosition(mantido ? cursor : 0);
        }
        break;
    }
    case Tipo::Data: {
        auto *editor = static_cast<QDateEdit *>(control);
        auto *data = static_cast<Var::VarDate *>(&var);
        // Only a date changed since the last commit is applied.
        if (dados->alterado) {
            const bool vazio = data->zero && editor->date() == DataVazia;
            // The empty date is written as "0", any other as regional text with or without the
            // year.
            ok = AplicarValor(var,
                              vazio ? QStringLiteral("0") : Regional::formatDate(editor->date(), data->ano));
            if (!ok) {
                // A refused date shows the variable's value again: empty, or the old date parsed
                // back.
                if (data->zero && semData(*data))
                    editor->setDate(DataVazia);
                else if (const auto d = Regional::parseDate(old))
                    editor->setDate(*d);
            }
            // Looked up again: the message box shown on a refusal runs events, which may have
            // discarded the pages and this entry.
            dados = dadosEditor(control);
            if (dados) dados->alterado = false;
        }
        break;
    }
    case Tipo::Hora: {
        auto *editor = static_cast<QTimeEdit *>(control);
        const bool segundos = static_cast<Var::VarTime *>(&var)->segundos;
        const QString texto = Regional::formatTime(editor->time(), segundos);
        // Compared as formatted text, so only a different time is applied.
        if (texto != old) {
            ok = AplicarValor(var, texto);
            if (!ok)
                if (const auto t = Regional::parseTime(old)) editor->setTime(*t);
        }
        break;
    }
    case Tipo::IP: {
        auto *edit = static_cast<QLineEdit *>(control);
        const auto endereco = Var::VarIP::parseAddress(edit->text());
        // Text that is no address, or a different number, goes to the variable, which refuses what
        // it cannot take with its own message; either way the field then shows the variable's
        // value in dotted form.
        if (!endereco || *endereco != numeroIP(old)) {
            ok = AplicarValor(var, edit->text());
            edit->setText(Var::VarIP::toDotted(numeroIP(var.GetValueAsString())));
        }
        break;
    }
    case Tipo::Lista: {
        auto *combo = static_cast<QComboBox *>(control);
        // Without a selection there is nothing to commit.
        if (combo->currentIndex() >= 0) {
            const qlonglong escolhido = combo->currentData().toLongLong();
            const auto antigo = Regional::parseInteger(old);
            // Compared as 32-bit numbers, like entradaDoValor.
            if (!antigo || static_cast<uint32_t>(*antigo) != static_cast<uint32_t>(escolhido)) {
                ok = AplicarValor(var, QString::number(escolhido));
                if (!ok) combo->setCurrentIndex(entradaDoValor(combo, old));
            }
        }
        break;
    }
    case Tipo::BacnetObj:
        // A number typed beyond the limits is cut now, and written by the frame.
        static_cast<TFrBacnetObj *>(control)->editInstance()->interpretText();
        // Editors that write their variables themselves keep their colour here.
        colore = false;
        break;
    case Tipo::ProgHoraria:
    case Tipo::BitString:
        colore = false;
        break;
    }

    if (colore) colorir(control, var.IsDefault());
    // Cleared before alterado, so the receivers of its signals may commit again.
    m_aplicando = false;
    // Compares the value texts, so a commit that changed nothing emits nothing.
    if (var.GetValueAsString() != old) alterado(control);
    return ok;
}

bool EditorPaginas::AplicarValor(Var::Variavel &var, const QString &text)
{
    QString erro;
    // True when the assignment threw nothing; otherwise its message is shown over the main window.
    if (Guard::capture([&] { var.SetValueAsString(text); }, &erro)) return true;
    Mensagens::erro(erro, m_mainWindow);
    return false;
}

void EditorPaginas::alterado(QWidget *editor)
{
    Editor *dados = dadosEditor(editor);
    if (!dados || !m_equip) return;
    const QString valor = DeviceText::valueText(*dados->var);
    const QString mostrado = ExportaConfig::textoValor(*dados->var);
    // Both stored forms move to the new value, so the next change reports this one as its
    // "before".
    const QString antes = std::exchange(dados->valor, valor);
    const QString antesMostrado = std::exchange(dados->mostrado, mostrado);
    Var::Variavel *var = dados->var;
    // Without a change of the DeviceText form no undo step is emitted, yet the device is still
    // marked.
    if (antes != valor) Q_EMIT valorAlterado(m_equip, var, antes, valor, antesMostrado, mostrado);
    marcarModificado();
}

void EditorPaginas::marcarModificado()
{
    if (!m_equip) return;
    // Emitted on every call, even when the device was already marked.
    m_equip->modified = true;
    Q_EMIT deviceModified(m_equip);
}

// ---- buttons ----

void EditorPaginas::phClick(QWidget *botao)
{
    Guard::run([&] {
        Editor *dados = dadosEditor(botao);
        if (!dados) return;
        // The dialog edits this variable in place.
        auto &programacao = static_cast<Var::VarProgHoraria &>(*dados->var);
        // The modal dialog runs events that may destroy the button or discard its pages; guarda
        // and the second lookup below catch both.
        QPointer<QWidget> guarda(botao);
        bool aceito = false;
        {
            TJanelaProgHoraria janela(m_mainWindow, programacao);
            aceito = janela.exec() == QDialog::Accepted;
        }
        if (!guarda || !dadosEditor(botao)) return;
        // Recoloured after either answer, from the variable's state now.
        colorir(botao, programacao.IsDefault());
        // Accepted with a different value text, the change becomes an undo step; accepted
        // unchanged, the device is only marked.
        if (!aceito) return;
        // OK marks the device even when the periods came back the same.
        if (DeviceText::valueText(programacao) != dadosEditor(botao)->valor)
            alterado(botao);
        else
            marcarModificado();
    });
}

void EditorPaginas::bsClick(QWidget *botao)
{
    Guard::run([&] {
        Editor *dados = dadosEditor(botao);
        if (!dados) return;
        auto &bits = static_cast<Var::VarBitString &>(*dados->var);
        // Compared with the value before the dialog; Cancel or an unchanged value records nothing.
        const QString old = bits.GetValueAsString();
        QPointer<QWidget> guarda(botao);
        bool aceito = false;
        {
            TJanelaBitString janela(m_mainWindow, bits);
            aceito = janela.exec() == QDialog::Accepted;
        }
        if (!guarda || !dadosEditor(botao)) return;
        colorir(botao, bits.IsDefault());
        if (aceito && bits.GetValueAsString() != old) alterado(botao);
    });
}

// ---- tabs, wheel, clicks, size ----

void EditorPaginas::tbEquipTabSelected(int index)
{
    // The editor being left commits before another page is shown.
    CommitFocused();
    // Index -1, as when the last tab was removed, gives no page.
    QScrollArea *alvo = pagina(index);
    if (!alvo || !m_pcEquip) return;
    m_pcEquip->setCurrentWidget(alvo);
    // The page itself takes the focus, so no editor on the new page is entered.
    alvo->setFocus(Qt::TabFocusReason);
}

void EditorPaginas::sbMouseWheel(QScrollArea *pagina, int delta)
{
    if (!pagina || delta == 0) return;
    QScrollBar *barra = pagina->verticalScrollBar();
    // A fixed step per event whatever the delta's size: a turn towards the user (negative delta)
    // scrolls down by PassoRoda.
    barra->setValue(barra->value() + (delta < 0 ? PassoRoda : -PassoRoda));
}

void EditorPaginas::sbClick(QScrollArea *pagina)
{
    // Focus on the page itself: the editor that had it commits.
    if (pagina) pagina->setFocus(Qt::MouseFocusReason);
}

void EditorPaginas::FormResize()
{
    if (!m_tbEquip || !m_pcEquip) return;
    QWidget *pai = m_tbEquip->parentWidget();
    // When a layout holds the tab bar it sizes it; otherwise the bar follows the page control's
    // width.
    if (pai && pai->layout() && pai->layout()->indexOf(m_tbEquip) >= 0) return; // the layout does it
    m_tbEquip->resize(m_pcEquip->width(), m_tbEquip->height());
}

bool EditorPaginas::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize: {
        if (watched == m_pcEquip) {
            FormResize();
            break;
        }
        // m_dispondo keeps a resize caused by dispor() from starting another layout from here.
        if (m_dispondo || m_descartando) break;
        // A page whose viewport changed width lays its rows out again; placing them may show or
        // hide the vertical scroll bar, which changes the width once more.
        for (size_t p = 0; p < m_paginas.size(); ++p) {
            QScrollArea *area = m_paginas[p];
            if (!area || watched != area->viewport()) continue;
            const bool dispunha = std::exchange(m_dispondo, true);
            // At most three passes. A layout that shows the scroll bar narrows the viewport and
            // asks for another at the new width, which may hide the bar again; the cap ends such a
            // back-and-forth. The loop stops once the viewport's width equals the width last laid
            // out.
            for (int volta = 0;
                 volta < 3 && p < m_larguras.size() && area->viewport()->width() != m_larguras[p]; ++volta)
                dispor(p, area->viewport()->width());
            m_dispondo = dispunha;
            break;
        }
        break;
    }
    case QEvent::Wheel: {
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w) break;
        QScrollArea *alvo = nullptr;
        if (QWidget *editor = editorContendo(w)) {
            // An editor turns the wheel only while the part under the mouse has the focus (the
            // BACnet frame's list must not turn while its instance box has it); otherwise the
            // page scrolls.
            QWidget *foco = QApplication::focusWidget();
            // The focus counts as in the editor when it is the editor or one of its parts.
            const bool noEditor = foco && (foco == editor || editor->isAncestorOf(foco));
            if (noEditor && (foco == w || w->isAncestorOf(foco) || foco->isAncestorOf(w))) {
                // Stepping out of the empty date starts from today, as with the arrow keys.
                auto *data = qobject_cast<QDateEdit *>(editor);
                // Apart from the empty date, an editor whose focused part is under the mouse gets
                // the wheel as usual.
                if (!data || data->date() != DataVazia ||
                    !static_cast<Var::VarDate *>(dadosEditor(editor)->var)->zero)
                    break;
                data->setDate(QDate::currentDate());
                return true;
            }
            // An editor without the focus passes the wheel to its page.
            alvo = dadosEditor(editor)->pagina;
        } else {
            // The wheel over a page's background scrolls that page; any other widget is left
            // alone.
            for (const QPointer<QScrollArea> &p : m_paginas)
                if (p && (w == p->viewport() || w == p->widget())) alvo = p;
            if (!alvo) break;
        }
        sbMouseWheel(alvo, static_cast<QWheelEvent *>(event)->angleDelta().y());
        return true;
    }
    case QEvent::MouseButtonPress: {
        // A click on a page's background focuses the page, which commits the editor that had the
        // focus; the click itself still goes on.
        for (const QPointer<QScrollArea> &p : m_paginas)
            if (p && (watched == p->viewport() || watched == p->widget())) sbClick(p);
        break;
    }
    case QEvent::ShortcutOverride: {
        // Ctrl+Z in an editor undoes its typing first; with nothing typed it is the project's.
        auto *tecla = static_cast<QKeyEvent *>(event);
        // Ctrl+Y counts as redo besides the platform's own key.
        const bool desfaz = tecla->matches(QKeySequence::Undo);
        const bool refaz = tecla->matches(QKeySequence::Redo) ||
                           tecla->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Y);
        auto *w = qobject_cast<QWidget *>(watched);
        // Only for widgets inside an editor; elsewhere the shortcuts act as usual.
        if ((!desfaz && !refaz) || !w || !editorContendo(w)) break;
        auto *edit = qobject_cast<QLineEdit *>(w);
        // In a composite editor, the inner line edit holds the typing.
        if (!edit) edit = w->findChild<QLineEdit *>();
        // Ignoring the override and stopping the event lets the shortcut run, so the project's
        // undo acts; with undo available the editor receives the key and undoes its own typing.
        if (!edit || !(desfaz ? edit->isUndoAvailable() : edit->isRedoAvailable())) {
            event->ignore();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        auto *editor = qobject_cast<QDateEdit *>(watched);
        Editor *dados = editor ? dadosEditor(editor) : nullptr;
        // Only date editors whose variable allows the empty date.
        if (!dados || !static_cast<Var::VarDate *>(dados->var)->zero) break;
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        // Delete empties the date at any time.
        if (tecla == Qt::Key_Delete) {
            editor->setDate(DataVazia);
            return true;
        }
        // The rest concerns only the empty date.
        if (editor->date() != DataVazia) break;
        // "00/00" takes no typing and would step from 1752: a digit starts a date on 01/01 of
        // this year (every day fits January), a step starts from today.
        if (tecla >= Qt::Key_0 && tecla <= Qt::Key_9) {
            // The key still reaches the editor with the day selected, so the digit replaces the
            // day.
            editor->setDate(QDate(QDate::currentDate().year(), 1, 1));
            editor->setSelectedSection(QDateTimeEdit::DaySection);
            break;
        }
        if (tecla == Qt::Key_Up || tecla == Qt::Key_Down || tecla == Qt::Key_PageUp ||
            tecla == Qt::Key_PageDown) {
            // Consumed, so the editor does not step again from today.
            editor->setDate(QDate::currentDate());
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// ---- finding rows ----

QString EditorPaginas::chaveBusca(const QString &texto)
{
    // Decomposes, drops the marks and folds the case: "Ação" gives "acao", so a search ignores
    // accents and case.
    const QString decomposto = texto.normalized(QString::NormalizationForm_KD);
    QString chave;
    chave.reserve(decomposto.size());
    for (const QChar c : decomposto)
        if (c.category() != QChar::Mark_NonSpacing) chave += c;
    return chave.toCaseFolded();
}

bool EditorPaginas::filtroAtivo() const
{
    // Blanks alone filter nothing.
    return !m_busca.trimmed().isEmpty() || m_somenteAlterados;
}

Var::Variavel *EditorPaginas::variavelAtual() const
{
    // Null when there is no current match.
    if (m_atual < 0 || m_atual >= ocorrencias()) return nullptr;
    const auto &[p, l] = m_ocorrencias[static_cast<size_t>(m_atual)];
    return m_linhas[static_cast<size_t>(p)][l].var;
}

void EditorPaginas::Filtrar(const QString &texto, bool somenteAlterados)
{
    m_busca = texto;
    m_somenteAlterados = somenteAlterados;
    aplicarFiltro();
}

bool EditorPaginas::combina(const Linha &linha, const QString &chave) const
{
    // The changed-only switch drops rows at their default before any text is compared.
    if (m_somenteAlterados && linha.var->IsDefault()) return false;
    if (chave.isEmpty()) return true;
    QString valor;
    // The value as the editor shows it, including typing not yet committed; label-only rows have
    // no value text and match only by description, unit or info.
    if (auto *edit = qobject_cast<QLineEdit *>(linha.editor))
        valor = edit->text();
    else if (auto *combo = qobject_cast<QComboBox *>(linha.editor))
        valor = combo->currentText();
    else if (auto *dataHora = qobject_cast<QDateTimeEdit *>(linha.editor))
        valor = dataHora->text();
    else if (linha.editor)
        valor = ExportaConfig::textoValor(*linha.var);
    for (const QString &t : {linha.var->GetDescricao(), linha.var->GetUnidade(), linha.var->GetInfo(), valor})
        if (chaveBusca(t).contains(chave)) return true;
    return false;
}

void EditorPaginas::aplicarFiltro()
{
    const bool ativo = filtroAtivo();
    const QString chave = chaveBusca(m_busca.trimmed());
    // Remembered before the list is rebuilt, so the same row can stay current.
    Var::Variavel *anterior = variavelAtual();
    // The highlight goes before the matches it belongs to.
    destacar(m_destacado, false);
    m_ocorrencias.clear();
    m_atual = -1;
    // Without a filter every tab stays visible; with one, a tab shows only when its page has a
    // match.
    std::vector<bool> comLinhas(m_linhas.size(), !ativo);
    for (size_t p = 0; p < m_linhas.size() && p < m_paginas.size(); ++p) {
        std::vector<Linha> &linhas = m_linhas[p];
        for (size_t i = 0; i < linhas.size(); ++i) {
            Linha &l = linhas[i];
            // Headings are decided in a second pass, once all other rows are.
            if (l.separador) continue;
            l.visivel = !ativo || combina(l, chave);
            if (ativo && l.visivel) {
                m_ocorrencias.emplace_back(static_cast<int>(p), i);
                comLinhas[p] = true;
            }
        }
        // A heading stays while a row under it (up to the next heading of its level) is shown.
        for (size_t i = 0; i < linhas.size(); ++i) {
            Linha &l = linhas[i];
            if (!l.separador) continue;
            l.visivel = !ativo;
            // A heading stays when a shown row follows it before a heading of its level or an
            // outer one (a lower number). Under a level-0 heading, a level-1 heading with shown
            // rows keeps both headings.
            for (size_t j = i + 1; ativo && j < linhas.size(); ++j) {
                if (linhas[j].separador && linhas[j].nivel <= l.nivel) break;
                if (!linhas[j].separador && linhas[j].visivel) {
                    l.visivel = true;
                    break;
                }
            }
        }
        // Laid out again at the last real width, or at the estimate when there was none; a page
        // without rows is left alone.
        if (!linhas.empty())
            dispor(p, p < m_larguras.size() && m_larguras[p] > 0
                          ? m_larguras[p]
                          : larguraEstimada(m_paginas[p], linhas.size()));
    }
    if (m_tbEquip) {
        const QSignalBlocker bloqueio(m_tbEquip);
        // Tab indices match page indices, since both were added together.
        for (int i = 0; i < m_tbEquip->count() && i < static_cast<int>(comLinhas.size()); ++i)
            m_tbEquip->setTabVisible(i, comLinhas[static_cast<size_t>(i)]);
    }
    if (!m_ocorrencias.empty()) {
        // The row that was current stays current while it is still found.
        int indice = 0;
        // Starts at the first match when the old row is no longer found.
        for (size_t k = 0; k < m_ocorrencias.size(); ++k)
            if (m_linhas[static_cast<size_t>(m_ocorrencias[k].first)][m_ocorrencias[k].second].var ==
                anterior)
                indice = static_cast<int>(k);
        mostrarOcorrencia(indice);
    } else if (m_tbEquip && m_pcEquip) {
        // Hiding the current tab moved the tab bar: the page follows it.
        if (QScrollArea *alvo = pagina(m_tbEquip->currentIndex())) m_pcEquip->setCurrentWidget(alvo);
    }
    Q_EMIT buscaAtualizada();
}

void EditorPaginas::ProximaOcorrencia(bool anterior)
{
    if (m_ocorrencias.empty()) return;
    const int n = ocorrencias();
    // Wraps both ways: with 5 matches, going back from 0 gives (-1 % 5 + 5) % 5 = 4, and going on
    // from 4 gives 0.
    mostrarOcorrencia(((m_atual + (anterior ? -1 : 1)) % n + n) % n);
    Q_EMIT buscaAtualizada();
}

void EditorPaginas::mostrarOcorrencia(int indice)
{
    destacar(m_destacado, false);
    m_atual = indice;
    // Shows the row's page, highlights its label, and scrolls its editor, or the label when there
    // is none, into view with 50 and 40 pixels of margin.
    const auto &[p, l] = m_ocorrencias[static_cast<size_t>(indice)];
    const Linha &linha = m_linhas[static_cast<size_t>(p)][l];
    mostrarPagina(p);
    destacar(linha.descricao, true);
    if (QScrollArea *area = pagina(p))
        area->ensureWidgetVisible(linha.editor ? linha.editor : linha.descricao, 50, 40);
}

void EditorPaginas::destacar(QWidget *descricao, bool ligado)
{
    if (!descricao) return;
    // The row found is marked on its label; the keyboard stays in the search field.
    descricao->setAutoFillBackground(ligado);
    // autoFillBackground makes the label paint its Window colour; switched off, it paints nothing
    // behind the text.
    QPalette pal = descricao->palette();
    pal.setColor(QPalette::Window, ligado ? QColor(255, 225, 130) : QColor(Qt::transparent));
    descricao->setPalette(pal);
    // Only one label is highlighted at a time.
    m_destacado = ligado ? descricao : nullptr;
}

void EditorPaginas::mostrarPagina(int index)
{
    QScrollArea *alvo = pagina(index);
    if (!alvo || !m_pcEquip || !m_tbEquip) return;
    // Without the tab handler: the focus is not taken from the search field.
    const QSignalBlocker bloqueio(m_tbEquip);
    // A tab hidden by the filter shows again, so its page can be current.
    if (!m_tbEquip->isTabVisible(index)) m_tbEquip->setTabVisible(index, true);
    m_tbEquip->setCurrentIndex(index);
    m_pcEquip->setCurrentWidget(alvo);
}

void EditorPaginas::MostrarVariavel(const Var::Variavel *var)
{
    for (size_t p = 0; p < m_linhas.size(); ++p)
        for (const Linha &l : m_linhas[p]) {
            if (l.var != var) continue;
            // The first row of the variable wins; it is scrolled to only when its label is
            // visible, which a row hidden by the filter is not.
            mostrarPagina(static_cast<int>(p));
            if (QScrollArea *area = pagina(static_cast<int>(p));
                area && l.descricao && l.descricao->isVisible())
                area->ensureWidgetVisible(l.editor ? l.editor : l.descricao, 50, 40);
            return;
        }
}
