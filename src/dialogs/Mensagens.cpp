/*
 * Central message boxes and file dialogs with Portuguese texts. Every box and dialog goes through
 * caixa or arquivo. These pick a parent with paiPara and, when a test responder is set, hand it a
 * Pedido and use its answer instead of showing anything. State lives in one function-local static:
 * the responder and a guarded pointer to the main window, which becomes null if that window is
 * destroyed. Save dialogs add a default suffix and ask before overwriting, reopening the dialog
 * when the user declines.
 */
#include "Mensagens.h"

#include "common/Configuracoes.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>

namespace
{
struct Estado {
    Mensagens::Respondedor respondedor;
    QPointer<QWidget> janelaPrincipal;
};

Estado &estado()
{
    static Estado e;
    return e;
}

bool ehPergunta(Mensagens::Tipo tipo)
{
    // Only these two types get Sim and Não buttons and a boolean answer.
    return tipo == Mensagens::Tipo::Pergunta || tipo == Mensagens::Tipo::Confirmacao;
}
} // namespace

void Mensagens::setTestResponder(Respondedor respondedor)
{
    estado().respondedor = std::move(respondedor);
}

void Mensagens::setJanelaPrincipal(QWidget *janela)
{
    estado().janelaPrincipal = janela;
}

QString Mensagens::titulo(Tipo tipo)
{
    switch (tipo) {
    case Tipo::Erro:
        return QStringLiteral("Erro");
    case Tipo::Aviso:
    case Tipo::Pergunta:
        // A question shares the warning's title and icon; only a confirmation uses the question
        // icon.
        return QStringLiteral("Aviso");
    case Tipo::Confirmacao:
        return QStringLiteral("Confirmação");
    case Tipo::Informacao:
        return QStringLiteral("Informação");
    case Tipo::AbrirArquivo:
        return QStringLiteral("Abrir");
    case Tipo::SalvarArquivo:
        return QStringLiteral("Salvar como");
    }
    return {};
}

QWidget *Mensagens::paiPara(QWidget *pai)
{
    if (pai) return pai;
    // A box asked while a dialog is open must stay above that dialog.
    if (QWidget *modal = QApplication::activeModalWidget()) return modal;
    // This may be null when no main window was set or it was destroyed, in which case the box has
    // no parent.
    return estado().janelaPrincipal.data();
}

QMessageBox::StandardButton Mensagens::caixa(Tipo tipo, const QString &texto, bool padraoNao, QWidget *pai)
{
    pai = paiPara(pai);
    if (estado().respondedor) {
        Pedido pedido;
        pedido.tipo = tipo;
        pedido.titulo = titulo(tipo);
        pedido.texto = texto;
        pedido.padraoNao = padraoNao;
        pedido.pai = pai;
        // The responder receives the same title and parent a real box would use, and nothing is
        // shown.
        return estado().respondedor(pedido).botao;
    }

    QMessageBox box(pai);
    box.setWindowTitle(titulo(tipo));
    box.setText(texto);
    switch (tipo) {
    case Tipo::Erro:
        box.setIcon(QMessageBox::Critical);
        break;
    case Tipo::Aviso:
    case Tipo::Pergunta:
        box.setIcon(QMessageBox::Warning);
        break;
    case Tipo::Confirmacao:
        box.setIcon(QMessageBox::Question);
        break;
    default:
        box.setIcon(QMessageBox::Information);
        break;
    }
    // Texts set here so the buttons read Portuguese even without Qt's translation loaded.
    if (ehPergunta(tipo)) {
        QPushButton *sim = box.addButton(QMessageBox::Yes);
        QPushButton *nao = box.addButton(QMessageBox::No);
        sim->setText(QStringLiteral("Sim"));
        nao->setText(QStringLiteral("Não"));
        box.setDefaultButton(padraoNao ? nao : sim);
        // Escape or closing the box answers No, so a question dismissed without a choice reads as
        // false.
        box.setEscapeButton(nao);
    } else {
        QPushButton *ok = box.addButton(QMessageBox::Ok);
        ok->setText(QStringLiteral("OK"));
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
    }
    box.exec();
    // standardButton maps the clicked button back to Yes, No or Ok; pergunta and confirma compare
    // the result with Yes.
    return box.standardButton(box.clickedButton());
}

void Mensagens::erro(const QString &texto, QWidget *pai)
{
    caixa(Tipo::Erro, texto, false, pai);
}

void Mensagens::aviso(const QString &texto, QWidget *pai)
{
    caixa(Tipo::Aviso, texto, false, pai);
}

void Mensagens::informa(const QString &texto, QWidget *pai)
{
    caixa(Tipo::Informacao, texto, false, pai);
}

bool Mensagens::pergunta(const QString &texto, bool padraoNao, QWidget *pai)
{
    return caixa(Tipo::Pergunta, texto, padraoNao, pai) == QMessageBox::Yes;
}

bool Mensagens::confirma(const QString &texto, bool padraoNao, QWidget *pai)
{
    return caixa(Tipo::Confirmacao, texto, padraoNao, pai) == QMessageBox::Yes;
}

QString Mensagens::arquivo(Tipo tipo, const QString &tituloDialogo, const QStringList &filtros,
                           const QString &sufixo, const QString &inicial, QWidget *pai)
{
    pai = paiPara(pai);
    const bool salvar = tipo == Tipo::SalvarArquivo;
    QString proposto = inicial;
    // The loop repeats only when a save target already exists and the user refuses to replace it;
    // each round asks again.
    for (;;) {
        QString escolhido;
        if (estado().respondedor) {
            Pedido pedido;
            pedido.tipo = tipo;
            pedido.titulo = tituloDialogo;
            pedido.texto = proposto;
            pedido.filtros = filtros;
            pedido.pai = pai;
            // For the responder, texto carries the proposed path, and its arquivo answer stands
            // for the chosen file. An empty answer cancels.
            escolhido = estado().respondedor(pedido).arquivo;
        } else {
            QFileDialog dlg(pai, tituloDialogo);
            dlg.setNameFilters(filtros);
            dlg.setAcceptMode(salvar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            dlg.setFileMode(salvar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
            // The overwrite question is ours, so it has the program's buttons.
            dlg.setOption(QFileDialog::DontConfirmOverwrite);
            dlg.setLabelText(QFileDialog::Accept,
                             salvar ? QStringLiteral("Salvar") : QStringLiteral("Abrir"));
            dlg.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
            dlg.setLabelText(QFileDialog::FileName, QStringLiteral("Nome do arquivo:"));
            dlg.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
            dlg.setLabelText(QFileDialog::LookIn, QStringLiteral("Examinar:"));
            dlg.setSizeGripEnabled(true);
            // Without a proposal, or with a bare name, the dialog starts where the user last was.
            const QString ultima = Configuracoes::ultimaPasta();
            // A proposal that is empty or a bare name opens the last folder, with the name filled
            // in. A proposal with a slash opens its own folder when that folder exists.
            if (!ultima.isEmpty() && QFileInfo(ultima).isDir() &&
                (proposto.isEmpty() || !proposto.contains(u'/'))) {
                dlg.setDirectory(ultima);
                if (!proposto.isEmpty()) dlg.selectFile(proposto);
            } else if (!proposto.isEmpty()) {
                const QFileInfo info(proposto);
                if (info.isDir()) {
                    dlg.setDirectory(info.absoluteFilePath());
                } else {
                    if (info.absoluteDir().exists()) dlg.setDirectory(info.absolutePath());
                    dlg.selectFile(info.fileName());
                }
            }
            // A cancelled dialog returns an empty string, with no further question.
            if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
            escolhido = dlg.selectedFiles().constFirst();
        }
        // The folder is remembered for open dialogs too, and before any overwrite question, so a
        // refused name still moves the next dialog there.
        if (!escolhido.isEmpty()) Configuracoes::setUltimaPasta(QFileInfo(escolhido).absolutePath());
        if (escolhido.isEmpty() || !salvar) return escolhido;

        // Example: 'relatorio' with suffix pjc becomes 'relatorio.pjc', while 'relatorio.txt'
        // keeps its own suffix. The existence check runs on the name after the suffix is added.
        if (!sufixo.isEmpty() && QFileInfo(escolhido).suffix().isEmpty()) escolhido += u'.' + sufixo;
        const QFileInfo info(escolhido);
        if (!info.exists()) return escolhido;
        // The question defaults to Não, so pressing Enter keeps the existing file.
        if (pergunta(QStringLiteral("O arquivo \"%1\" já existe.\nDeseja substituí-lo?").arg(info.fileName()),
                     true, pai))
            return escolhido;
        // A path from the file dialog is absolute, so the next round opens that file's folder with
        // its name selected.
        proposto = escolhido;
    }
}

QString Mensagens::abrirArquivo(const QString &tituloDialogo, const QStringList &filtros,
                                const QString &inicial, QWidget *pai)
{
    return arquivo(Tipo::AbrirArquivo, tituloDialogo, filtros, {}, inicial, pai);
}

QString Mensagens::salvarArquivo(const QString &tituloDialogo, const QStringList &filtros,
                                 const QString &sufixo, const QString &proposto, QWidget *pai)
{
    return arquivo(Tipo::SalvarArquivo, tituloDialogo, filtros, sufixo, proposto, pai);
}

QStringList Mensagens::filtrosProjeto()
{
    // "*" rather than "*.*": the latter hides names without a dot.
    return {QStringLiteral("Projeto Configurador (*.pjc)"), QStringLiteral("Todos os arquivos (*)")};
}

QString Mensagens::abrirProjeto(const QString &inicial, QWidget *pai)
{
    return abrirArquivo(QStringLiteral("Abrir Projeto Configurador"), filtrosProjeto(), inicial, pai);
}

QString Mensagens::salvarProjeto(const QString &proposto, QWidget *pai)
{
    return salvarArquivo(QStringLiteral("Salvar Projeto Configurador"), filtrosProjeto(),
                         QStringLiteral("pjc"), proposto, pai);
}
