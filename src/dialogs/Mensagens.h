#pragma once
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Every message box and file dialog of the program goes through here, with Portuguese buttons,
// so GUI tests can answer them through one hook instead of a person.
class Mensagens
{
public:
    enum class Tipo {
        Erro,          // error icon, OK
        Aviso,         // warning icon, OK
        Pergunta,      // warning icon, Sim / Não
        Confirmacao,   // question icon, Sim / Não
        Informacao,    // information icon, OK
        AbrirArquivo,  // open dialog
        SalvarArquivo, // save dialog
    };

    // What would be shown. For file dialogs `texto` is the proposed file name and `filtros`
    // the filter list; `padraoNao` tells whether Não is the default button of a question.
    struct Pedido {
        Tipo tipo = Tipo::Erro;
        QString titulo;
        QString texto;
        bool padraoNao = false;
        QStringList filtros;
        QWidget *pai = nullptr;
    };

    // A test's answer: the button pressed for a box (anything but Yes answers a question with
    // Não), or the chosen file name for a file dialog (empty: cancelled).
    struct Resposta {
        QMessageBox::StandardButton botao = QMessageBox::Ok;
        QString arquivo;
    };
    using Respondedor = std::function<Resposta(const Pedido &)>;

    // While set, no box or dialog is shown: the responder answers each request. Empty: real windows.
    static void setTestResponder(Respondedor respondedor);

    // Parent of every box that is not given one and is not asked while a modal dialog is open.
    static void setJanelaPrincipal(QWidget *janela);

    static void erro(const QString &texto, QWidget *pai = nullptr);
    static void aviso(const QString &texto, QWidget *pai = nullptr);
    static void informa(const QString &texto, QWidget *pai = nullptr);
    // Questions: true for Sim. `padraoNao` where the action destroys or discards something.
    static bool pergunta(const QString &texto, bool padraoNao, QWidget *pai = nullptr);
    static bool confirma(const QString &texto, bool padraoNao, QWidget *pai = nullptr);

    // Empty when cancelled. The save dialog adds `sufixo` to a name without one and asks before
    // overwriting an existing file (Não brings the dialog back).
    static QString abrirArquivo(const QString &titulo, const QStringList &filtros,
                                const QString &inicial = {}, QWidget *pai = nullptr);
    static QString salvarArquivo(const QString &titulo, const QStringList &filtros, const QString &sufixo,
                                 const QString &proposto = {}, QWidget *pai = nullptr);

    // The project file dialogs.
    static QStringList filtrosProjeto();
    static QString abrirProjeto(const QString &inicial = {}, QWidget *pai = nullptr);
    static QString salvarProjeto(const QString &proposto = {}, QWidget *pai = nullptr);

    static QString titulo(Tipo tipo);

private:
    static QMessageBox::StandardButton caixa(Tipo tipo, const QString &texto, bool padraoNao, QWidget *pai);
    static QString arquivo(Tipo tipo, const QString &titulo, const QStringList &filtros,
                           const QString &sufixo, const QString &inicial, QWidget *pai);
    static QWidget *paiPara(QWidget *pai);
};
