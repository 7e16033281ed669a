#pragma once
#include "update/TemplatesUpdateView.h"

#include <QModelIndex>
#include <QString>
#include <QToolButton> // btAbrir() is clicked by its callers
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class EditorPaginas;
class Equipamento;
class ListaEquips;
class Operacoes;
class OperacoesThread;
class PainelCabecalho;
class PluginRegistry;
class Projeto;
class QAction;
class QCheckBox;
class QLineEdit;
class QUndoStack;
class QLabel;
class QMenu;
class QMimeData;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTabBar;

class Rede;
class RedesModel;
class RedesView;
class SingleInstance;
class TemplatesThread;
namespace Var
{
class Variavel;
}

// The main window: the project's network tree on the left, the focused device's pages on the
// right. Its code is split by concern: TMainForm.cpp (start-up, closing, shutdown),
// TMainFormLayout.cpp (controls), TMainFormArvore.cpp (tree, add and remove),
// TMainFormProjeto.cpp (project file), TMainFormComandos.cpp (network and device commands).
class TMainForm : public QWidget, public TemplatesUpdateView
{
    Q_OBJECT
public:
    struct Opcoes {
        bool instanciaUnica = true;     // the single-instance guard (tests turn it off)
        bool atualizarTemplates = true; // start the template updater
        bool destruirCatalogo = true;   // destroy the process-wide catalogue at shutdown
    };

    static const QString Versao; // "Tavix 1.23"

    // Throws UserError when the plug-ins cannot be loaded or "package.release" is missing.
    explicit TMainForm(Opcoes opcoes, QWidget *parent = nullptr);
    explicit TMainForm(QWidget *parent = nullptr) : TMainForm(Opcoes{}, parent) {}
    ~TMainForm() override;

    // Another instance was brought forward instead: end without running the message loop.
    bool outraInstancia() const { return m_outraInstancia; }

    // "package.release" of the program folder, without its trailing line break.
    static QString lerPackageRelease();

    // Project state.
    Projeto &projeto() const { return *m_projeto; }
    RedesModel *modelo() const { return m_modelo; }
    // The focused device's pages; null once the window is shutting down.
    EditorPaginas *paginas() const { return m_paginas.get(); }
    PluginRegistry &registry() const { return *m_registry; }
    const QString &arquivoProjeto() const { return m_arquivoProjeto; }
    bool projetoModificado() const { return m_projetoModificado; }
    void SetProjetoModificado(bool valor);
    bool HaEquipsModificados() const;
    // The focused network's modified devices, borrowed: Clear() the list before it goes.
    std::unique_ptr<ListaEquips> ListaEquipsModificados() const;
    Rede *GetRede(const QModelIndex &node) const;
    static bool EnderecoExiste(const Rede &rede, int32_t address);
    // The focused node (column 0), invalid when none.
    QModelIndex focado() const;

    // Controls.
    PainelCabecalho *pfRedes() const { return m_pfRedes; }
    QToolButton *btAbrir() const { return m_btAbrir; }
    QPushButton *btSalvar() const { return m_btSalvar; }
    QPushButton *btSalvarComo() const { return m_btSalvarComo; }
    QPushButton *btDesfazer() const { return m_btDesfazer; }
    QPushButton *btRefazer() const { return m_btRefazer; }
    QLineEdit *edBusca() const { return m_edBusca; }
    QCheckBox *cbSomenteAlterados() const { return m_cbSomenteAlterados; }
    QLabel *lbBusca() const { return m_lbBusca; }
    QPushButton *btDelRedeEquip() const { return m_btDelRedeEquip; }
    QPushButton *btAddRede() const { return m_btAddRede; }
    QPushButton *btAddEquip() const { return m_btAddEquip; }
    RedesView *vtRedes() const { return m_vtRedes; }
    QSplitter *splitter() const { return m_splitter; }
    QWidget *pRedes() const { return m_pRedes; }
    QWidget *pEquip() const { return m_pEquip; }
    PainelCabecalho *pfNomeEquip() const { return m_pfNomeEquip; }
    QTabBar *tbEquip() const { return m_tbEquip; }
    QWidget *pBkg() const { return m_pBkg; }
    QStackedWidget *pcEquip() const { return m_pcEquip; }
    QWidget *PanelTemplates() const { return m_PanelTemplates; }
    QProgressBar *ProgressBarTemplates() const { return m_ProgressBarTemplates; }
    QLabel *LabelTemplates() const { return m_LabelTemplates; }

    struct MenuRede {
        QMenu *pmRede = nullptr;
        QAction *miConectar = nullptr;
        QAction *miConfigRede = nullptr;
        QAction *miProcurar = nullptr;
        QAction *miLerRede = nullptr;
        QAction *miEscreverRede = nullptr;
        QAction *miEscreverModificadosRede = nullptr;
        QAction *miRelogioRede = nullptr;
        QAction *miRelatorio = nullptr;
        QAction *miCompararRede = nullptr;
    };
    struct MenuEquip {
        QMenu *pmEquip = nullptr;
        QAction *miEndEquip = nullptr;
        QAction *miLerEquip = nullptr;
        QAction *miEscreverEquip = nullptr;
        QAction *miRelogioEquip = nullptr;
        QAction *miReplicarEquip = nullptr;
        QAction *miExportarEquip = nullptr;
        QAction *miRelatorio = nullptr;
        QAction *miCompararEquip = nullptr;
        QAction *miHistoricoEquip = nullptr;
    };
    const MenuRede &menuRede() const { return m_menuRede; }
    const MenuEquip &menuEquip() const { return m_menuEquip; }

    // Project file (TMainFormProjeto.cpp).
    void btAbrirClick();
    void btSalvarClick();
    void btSalvarComoClick();
    // False when the file could not be written (the user was told).
    bool SalvarProjeto();
    // Opens a file without the questions and the dialog.
    void AbrirProjeto(const QString &arquivo);
    // The shipped demonstration project, opened as an untitled copy (after the questions).
    void abrirDemonstracao();
    // A project of the recent list (after the questions).
    void abrirRecente(const QString &arquivo);
    // The first-run panel shown while the project has no network.
    QWidget *pBoasVindas() const { return m_pBoasVindas; }
    QMenu *menuRecentes() const { return m_menuRecentes; }

    // Tree (TMainFormArvore.cpp).
    void btAddRedeClick();
    void btAddEquipClick();
    void btDelRedeEquipClick();
    void vtRedesFocusChanged(const QModelIndex &node);
    // The menu for a node, its items set for that node; null when there is no node.
    QMenu *vtRedesGetPopupMenu(const QModelIndex &node);
    bool vtRedesDragAllowed(const QModelIndex &node) const;
    bool vtRedesDragOver(const QMimeData *mime, const QModelIndex &alvo) const;
    void vtRedesDragDrop(const QMimeData *mime, const QModelIndex &alvo);
    // Repaints a device's node (bold when modified) after its data changed.
    void equipModificado(Equipamento *equip);

    // Network and device commands (TMainFormComandos.cpp).
    void miConectarClick();
    void miConfigRedeClick();
    void miProcurarClick();
    void miLerRedeClick();
    void miEscreverRedeClick();
    void miEscreverModificadosRedeClick();
    void miRelogioRedeClick();
    void miEndEquipClick();
    void miLerEquipClick();
    void miEscreverEquipClick();
    void miRelogioEquipClick();
    void miReplicarEquipClick();
    // Comparison with the devices and the history of blocks written (TMainFormComparar.cpp).
    void miCompararEquipClick();
    void miCompararRedeClick();
    void miHistoricoEquipClick();
    // Whether an operations dialog is running on the project's devices.
    bool executando() const { return m_executando; }

    // Undo and redo of edits and data copies (TMainFormHistorico.cpp): one stack per project.
    QUndoStack *pilha() const { return m_pilha; }
    void desfazer();
    void refazer();
    // Forgets every step. A read from a device, a device removed or replaced, and opening or
    // closing a project call it: the values the steps would restore are no longer the device's.
    void LimparHistorico();
    // After an undo step changed a device: its node repainted, its page shown.
    void mostrarAlteracao(Equipamento *equip, const Var::Variavel *var);

    // Export and report (TMainFormExportar.cpp).
    void miExportarEquipClick();
    void miRelatorioClick();

    // What the template updater asks of the window (queued to the main thread).
    void ShowPanelTemplates(bool visible) override;
    void SetProgressTemplates(int position) override;
    void ReloadTemplates() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // FormClose: the closing questions; false keeps the window open.
    bool FormClose();
    void montarJanela();
    void montarMenus();
    // Shortcuts, the first-run panel, recent projects and the caption (TMainFormHabitos.cpp).
    void montarHabitos();
    void atualizarTitulo();
    void atualizarBoasVindas();
    void preencherRecentes();
    // The questions before another project replaces this one; false keeps it.
    bool podeTrocarProjeto();
    void teclaAtualizar();
    void teclaMenu();
    // F6: from the tree to the focused device's first editor, from anywhere else to the tree.
    void alternarPainel();
    QString m_tituloBase;
    QWidget *m_pBoasVindas = nullptr;
    QMenu *m_menuRecentes = nullptr;
    void montarHistorico();
    void montarBusca();
    void atualizarMarcaProjeto();
    void atualizarBotoesHistorico();
    void filtrar();
    void empilharValor(Equipamento *equip, Var::Variavel *var, const QString &antes, const QString &depois,
                       const QString &antesMostrado, const QString &depoisMostrado);
    void ligarArvore();
    void vtRedesContextPopup(const QPoint &pos);
    void descartarPaginas();
    void montarPaginas(Equipamento &equip);
    // Commits the editor that has the focus, so its typed value is not lost.
    void commitFocused();
    // Builds the focused node's pages again (after a command that may have changed or replaced
    // devices), on the same tab when the device is the same.
    void reconstruirPaginas();
    // A menu command's slot: the typed value committed first, the pages rebuilt afterwards.
    std::function<void()> comando(void (TMainForm::*handler)(), bool reconstruir);
    // "A rede não está conectada!" unless it is.
    bool conectada(Rede *rede);
    // Asks before a read replaces unwritten edits; false stops the read.
    bool confirmarLeitura(const ListaEquips &lista);
    // Runs the operations in the operations dialog; the pages are discarded first.
    std::vector<bool> executar(Rede &rede, const Operacoes &operacoes, ListaEquips &lista,
                               const std::function<void(OperacoesThread &)> &ajustar = {});
    void executarNaRede(const Operacoes &operacoes);
    void executarNoEquip(const Operacoes &operacoes);
    void trocarProjeto(std::unique_ptr<Projeto> novo);
    // Reads the found devices of `lista` and moves those read into the network, after its devices.
    void importar(Rede &rede, ListaEquips &lista);
    void avisarIgnorados();
    void restaurar();
    void encerrar();

    Opcoes m_opcoes;
    bool m_outraInstancia = false;
    bool m_encerrando = false;
    bool m_executando = false;
    bool m_projetoModificado = false;
    bool m_modificadoForaDaPilha = false; // changes no undo step covers (a network added...)
    QUndoStack *m_pilha = nullptr;
    QString m_arquivoProjeto;

    // Declaration order is destruction order in reverse: the project goes before the plug-ins.
    std::unique_ptr<SingleInstance> m_ui;
    std::unique_ptr<PluginRegistry> m_registry;
    std::unique_ptr<Projeto> m_projeto;
    std::unique_ptr<TemplatesThread> m_updater;
    std::unique_ptr<EditorPaginas> m_paginas; // the focused device's pages in tbEquip and pcEquip

    RedesModel *m_modelo = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_pRedes = nullptr;
    PainelCabecalho *m_pfRedes = nullptr;
    QToolButton *m_btAbrir = nullptr;
    QPushButton *m_btSalvar = nullptr;
    QPushButton *m_btSalvarComo = nullptr;
    QPushButton *m_btDesfazer = nullptr;
    QPushButton *m_btRefazer = nullptr;
    QLineEdit *m_edBusca = nullptr;
    QCheckBox *m_cbSomenteAlterados = nullptr;
    QLabel *m_lbBusca = nullptr;
    QPushButton *m_btDelRedeEquip = nullptr;
    QPushButton *m_btAddRede = nullptr;
    QPushButton *m_btAddEquip = nullptr;
    RedesView *m_vtRedes = nullptr;
    QWidget *m_pEquip = nullptr;
    PainelCabecalho *m_pfNomeEquip = nullptr;
    QTabBar *m_tbEquip = nullptr;
    QWidget *m_pBkg = nullptr;
    QStackedWidget *m_pcEquip = nullptr;
    QWidget *m_PanelTemplates = nullptr;
    QProgressBar *m_ProgressBarTemplates = nullptr;
    QLabel *m_LabelTemplates = nullptr;
    MenuRede m_menuRede;
    MenuEquip m_menuEquip;
};
