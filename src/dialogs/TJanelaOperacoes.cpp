/*
 * Shows one row per device of a list while an OperacoesThread works on them: name, address,
 * location, a progress bar and a status, plus a "Ver conversão" button added to a row once a
 * conversion log is given for it. Executar builds the dialog, starts the thread with the dialog as
 * its target, runs the dialog modally and returns the thread's success flags. SetStatus,
 * SetProgress, SetLocal and SetConversao address rows by index and ignore indexes out of range.
 * Cancelar only sets m_cancelado, and OK works only after Terminado.
 */
#include "TJanelaOperacoes.h"

#include "devices/Equipamento.h"
#include "devices/ListaEquips.h"

#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// The font shared by the row labels and the conversion buttons.
QFont fonteLinha()
{
    QFont f(QStringLiteral("Calibri"));
    f.setPixelSize(14);
    return f;
}

// The 18-pixel height matches the progress bars and fits the 25-pixel row pitch; the text colour
// is forced to black on the white background.
QLabel *rotuloLinha(QWidget *pai, const QString &texto, int x, int y, int largura, Qt::Alignment alinhamento)
{
    auto *l = new QLabel(texto, pai);
    l->setFont(fonteLinha());
    l->setAlignment(alinhamento | Qt::AlignVCenter);
    l->setGeometry(x, y, largura, 18);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(pal);
    return l;
}
} // namespace

// Preto, and any value not matched above, comes out black.
QColor TJanelaOperacoes::cor(Cor cor)
{
    switch (cor) {
    case Cor::Vermelho:
        return QColor(255, 0, 0);
    case Cor::Verde:
        return QColor(0, 128, 0);
    case Cor::Preto:
        break;
    }
    return QColor(0, 0, 0);
}

TJanelaOperacoes::TJanelaOperacoes(QWidget *owner, const ListaEquips &lista)
    : TJanelaPadrao(owner), m_sbEquips(new QScrollArea(this)),
      m_btCancelar(new QPushButton(QStringLiteral("Cancelar"), this)),
      m_btOk(new QPushButton(QStringLiteral("OK"), this))
{
    setTitulo(QStringLiteral("Operações"));
    setObjectName(QStringLiteral("TJanelaOperacoes"));
    m_sbEquips->setObjectName(QStringLiteral("sbEquips"));
    m_btCancelar->setObjectName(QStringLiteral("btCancelar"));
    m_btOk->setObjectName(QStringLiteral("btOk"));

    const int n = int(lista.Count());
    auto *conteudo = new QWidget;
    conteudo->setAutoFillBackground(true);
    QPalette branco = conteudo->palette();
    branco.setColor(QPalette::Window, Qt::white);
    conteudo->setPalette(branco);
    // Each row takes 25 pixels below a 40-pixel header band: 10 devices need 290, and fewer rows
    // still fill at least 199.
    conteudo->setFixedSize(845, std::max(199, 40 + 25 * n));

    auto *cabecalho = new QWidget(conteudo);
    cabecalho->setGeometry(0, 0, 845, 33);
    cabecalho->setAutoFillBackground(true);
    QPalette teal = cabecalho->palette();
    teal.setColor(QPalette::Window, QColor(0, 128, 128));
    cabecalho->setPalette(teal);
    QFont negrito(QStringLiteral("Calibri"));
    negrito.setPixelSize(15);
    negrito.setBold(true);
    // Header x positions sit over their columns: the name at 22, the address at 197, the location
    // at 308, the bar at 440 and the status at 587.
    const std::pair<int, const char *> titulos[] = {
        {16, "Equipamento"}, {216, "Endereço"}, {352, "Local"}, {479, "Progresso"}, {703, "Status"}};
    for (const auto &[x, texto] : titulos) {
        auto *l = new QLabel(QString::fromUtf8(texto), cabecalho);
        l->setFont(negrito);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(pal);
        l->move(x, 8);
    }

    // m_local, m_progresso, m_status, m_conversao and m_logs each get one entry per row, so index
    // i refers to lista.At(i) in all of them.
    for (int i = 0; i < n; ++i) {
        const Equipamento *e = lista.At(uint32_t(i));
        // Row 0 sits at y 40 and row 3 at y 115.
        const int y = 40 + 25 * i;
        QLabel *nome = rotuloLinha(conteudo, e->nome_equip, 22, y, 175, Qt::AlignLeft);
        // A long model name ends in an ellipsis, with the whole name as a hint.
        nome->setText(nome->fontMetrics().elidedText(e->nome_equip, Qt::ElideRight, 175));
        if (nome->text() != e->nome_equip) nome->setToolTip(e->nome_equip);
        rotuloLinha(conteudo, e->end_string, 197, y, 96, Qt::AlignHCenter);
        m_local.push_back(rotuloLinha(conteudo, e->local, 308, y, 121, Qt::AlignHCenter));
        auto *barra = new QProgressBar(conteudo);
        barra->setRange(0, 100);
        barra->setValue(0);
        barra->setTextVisible(true);
        barra->setAlignment(Qt::AlignCenter);
        barra->setGeometry(440, y, 140, 18);
        barra->setStyleSheet(
            QStringLiteral("QProgressBar { border: 1px solid gray; background: white; color: black; }"
                           "QProgressBar::chunk { background-color: rgb(0, 128, 0); }"));
        m_progresso.push_back(barra);
        m_status.push_back(
            rotuloLinha(conteudo, OperacoesThread::MsgAguardando, 587, y, 258, Qt::AlignHCenter));
        // A row has no conversion button until SetConversao runs for it.
        m_conversao.push_back(nullptr);
        m_logs.emplace_back();
    }
    m_sbEquips->setWidget(conteudo);
    m_sbEquips->setGeometry(8, 38, 864, 201);

    coloca(m_btCancelar, 291, 248, 120, 25);
    coloca(m_btOk, 464, 248, 120, 25);
    // OK stays disabled until Terminado, and the lambda below also checks m_pronto before
    // accepting.
    m_btOk->setEnabled(false);
    setTamanhoCliente(880, 282);

    setBotaoCancelar(m_btCancelar);
    setBotaoPadrao(m_btOk);
    connect(m_btCancelar, &QPushButton::clicked, this, &TJanelaOperacoes::btCancelarClick);
    connect(m_btOk, &QPushButton::clicked, this, [this] {
        if (m_pronto) accept();
    });
}

TJanelaOperacoes::~TJanelaOperacoes() = default;

void TJanelaOperacoes::btCancelarClick()
{
    // The run stops after the device it is working on; the button says it was heard.
    m_cancelado = true;
    m_btCancelar->setEnabled(false);
}

void TJanelaOperacoes::SetStatus(const QString &texto, int linha, Cor c)
{
    // Out-of-range rows are ignored, so a bad index from a report cannot reach the vectors.
    if (linha < 0 || linha >= linhas()) return;
    QLabel *l = m_status[size_t(linha)];
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, cor(c));
    l->setPalette(pal);
    l->setText(texto);
    // Scrolls so the updated row is visible when the list is longer than the view.
    m_sbEquips->ensureWidgetVisible(l, 0, 0);
}

void TJanelaOperacoes::SetProgress(int linha, int percentual)
{
    if (linha < 0 || linha >= linhas()) return;
    // Values are clamped: 130 shows as 100 and -5 as 0.
    m_progresso[size_t(linha)]->setValue(qBound(0, percentual, 100));
}

void TJanelaOperacoes::SetLocal(int linha, const QString &local)
{
    if (linha < 0 || linha >= linhas()) return;
    m_local[size_t(linha)]->setText(local);
}

void TJanelaOperacoes::SetConversao(int linha, const LogConversao &log)
{
    if (linha < 0 || linha >= linhas()) return;
    // Each call replaces the stored log, but the button is created only on the first call; later
    // calls change only what the button shows.
    m_logs[size_t(linha)] = log;
    if (m_conversao[size_t(linha)]) return;
    // The status keeps most of its room; the button takes the right end.
    QLabel *l = m_status[size_t(linha)];
    auto *b = new QToolButton(l->parentWidget());
    b->setObjectName(QStringLiteral("btVerConversao%1").arg(linha));
    b->setText(QStringLiteral("Ver conversão"));
    b->setFont(fonteLinha());
    const int largura = b->sizeHint().width();
    // With a button 90 pixels wide it sits at x 751, and the status label shrinks to 751 - 4 - 587
    // = 160 pixels.
    b->setGeometry(845 - 4 - largura, l->y(), largura, 18);
    l->setGeometry(587, l->y(), b->x() - 4 - 587, 18);
    // A child created after its parent is already visible stays hidden until it is shown
    // explicitly.
    b->show();
    connect(b, &QToolButton::clicked, this, [this, linha] { mostrarConversao(linha); });
    m_conversao[size_t(linha)] = b;
}

void TJanelaOperacoes::mostrarConversao(int linha)
{
    if (linha < 0 || linha >= linhas()) return;
    const LogConversao &log = m_logs[size_t(linha)];
    // A local modal dialog that owns its table and button; exec blocks until it closes, and it is
    // destroyed on return.
    TJanelaPadrao janela(this);
    janela.setObjectName(QStringLiteral("TJanelaConversao"));
    janela.setTitulo(QStringLiteral("Conversão de dados"));
    auto *tabela = new QTableWidget(int(log.size()), 4, &janela);
    tabela->setObjectName(QStringLiteral("lvConversao"));
    tabela->setHorizontalHeaderLabels({QStringLiteral("Variável"), QStringLiteral("Valor antigo"),
                                       QStringLiteral("Valor novo"), QStringLiteral("Resultado")});
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->verticalHeader()->hide();
    for (int i = 0; i < int(log.size()); ++i) {
        const RegistroConversao &r = log[size_t(i)];
        QString resultado = RegistroConversao::nomeResultado(r.resultado);
        // A message is appended to the result name, as in "name: message".
        if (!r.mensagem.isEmpty()) resultado += QStringLiteral(": ") + r.mensagem;
        const QString textos[] = {r.grupo + QStringLiteral(" / ") + r.descricao, r.textoAntigo, r.textoNovo,
                                  resultado};
        for (int c = 0; c < 4; ++c)
            tabela->setItem(i, c, new QTableWidgetItem(textos[c]));
    }
    tabela->resizeColumnsToContents();
    tabela->setGeometry(8, 38, 624, 300);
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), &janela);
    fechar->setObjectName(QStringLiteral("btFechar"));
    fechar->setGeometry(260, 346, 120, 25);
    QObject::connect(fechar, &QPushButton::clicked, &janela, &QDialog::accept);
    janela.setFixedSize(640, 380);
    janela.exec();
}

void TJanelaOperacoes::Terminado()
{
    // Lets the OK lambda accept, and turns Cancelar off because there is nothing left to cancel.
    m_pronto = true;
    m_btCancelar->setEnabled(false);
    m_btOk->setEnabled(true);
    m_btOk->setFocus();
}

std::vector<bool> TJanelaOperacoes::Executar(QWidget *owner, const Operacoes &operacoes, ListaEquips &lista,
                                             Rede &rede, OperacoesThread::Substituicao substituicao)
{
    // The dialog is built before the thread, so its rows exist before the thread starts.
    TJanelaOperacoes janela(owner, lista);
    OperacoesThread thread(&janela, janela, operacoes, lista, rede);
    thread.setSubstituicao(std::move(substituicao));
    // The rows exist: the worker may report to them from its first step.
    thread.start();
    janela.exec();
    // The dialog only closes once the run has ended; should it have been closed otherwise,
    // keep serving the worker's reports until it is done.
    if (!thread.isFinished()) {
        // Asks the worker to stop after its current device.
        janela.m_cancelado = true;
        QEventLoop espera;
        QObject::connect(&thread, &QThread::finished, &espera, &QEventLoop::quit);
        // Checks again after connecting: if the thread finished between the first check and the
        // connection, the finished signal has already gone and exec would never return.
        if (!thread.isFinished()) espera.exec();
    }
    // Waits for the thread to end before reading its results and before the dialog it reports to
    // is destroyed.
    thread.wait();
    return thread.Sucesso();
}
