#pragma once
#include <QObject>
#include <QPointer>
#include <QSize>

#include <unordered_map>
#include <vector>

class Equipamento;
class QFrame;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QWidget;
namespace Var
{
class Variavel;
}

// The generated editor pages of the focused device in the main window's right pane: one page
// per variable group under the tab bar, one row per variable; edits go straight into the
// device's variables through their text form.
class EditorPaginas : public QObject
{
    Q_OBJECT
public:
    // Row layout inside a page, in pixels.
    static constexpr int PrimeiraLinhaY = 27;
    // The one line of every page of a damaged device.
    static const QString MsgPaginaDanificada;
    static constexpr int AlturaLinha = 27;
    static constexpr int DescricaoX = 64;
    static constexpr int EditorX = 300;
    static constexpr int UnidadeX = 450;
    static constexpr int InfoX = 490;
    static constexpr int LarguraEditor = 145;
    static constexpr int AlturaBotao = 21;
    static constexpr int PassoRoda = 3;
    // On a narrow page the left margin and the label column give way (labels wrap) before the
    // editors leave the view; an info text with no room beside its row goes under the editor.
    static constexpr int MargemDireita = 8;
    static constexpr int MargemMinima = 8;
    static constexpr int LarguraRotuloMinima = 72;
    static constexpr int EspacoRotulo = 6;
    static constexpr int LarguraEditorMinima = 100;
    static constexpr int LarguraInfoMinima = 200;

    // Which control edits a variable.
    enum class Tipo { Texto, Data, Hora, IP, Lista, ProgHoraria, BitString, BacnetObj };

    // The pages live in the main window's tab bar and page control; `mainWindow` is the window
    // whose focus changes commit an editor and the parent of the message boxes.
    EditorPaginas(QTabBar *tbEquip, QStackedWidget *pcEquip, QWidget *mainWindow);
    ~EditorPaginas() override;

    // Discards the pages shown (committing the focused editor) and builds the device's.
    void MontarPaginas(Equipamento &equip);
    // Commits the focused editor, then destroys every page and removes the tabs.
    void Descartar();
    // Commits the focused editor now; false when its value was refused (the old one is back).
    bool CommitFocused();

    Equipamento *equipamento() const { return m_equip; }
    int paginaCount() const { return static_cast<int>(m_paginas.size()); }
    QScrollArea *pagina(int index) const;
    // The editor control of a variable on the pages (struct members included), or null.
    QWidget *editorDe(const Var::Variavel *var) const;

    // Shows only the rows whose description, unit, info or value holds `texto` (ignoring case
    // and accents) and, with `somenteAlterados`, whose value differs from its default. Headings
    // stay above their rows; pages without a row lose their tab. Kept for the next device.
    void Filtrar(const QString &texto, bool somenteAlterados);
    bool filtroAtivo() const;
    // The rows found, in page order, and the current one (highlighted and scrolled into view).
    int ocorrencias() const { return static_cast<int>(m_ocorrencias.size()); }
    int ocorrenciaAtual() const { return m_atual; }
    Var::Variavel *variavelAtual() const;
    // Moves to the next (or previous) row found, round the end.
    void ProximaOcorrencia(bool anterior = false);
    // Shows the page of a variable and scrolls its row into view.
    void MostrarVariavel(const Var::Variavel *var);
    // Folds case and drops accents: "Refrigeração" and "refrigeracao" compare equal.
    static QString chaveBusca(const QString &texto);

Q_SIGNALS:
    // A committed edit changed a value of the device (the device is already marked modified).
    void deviceModified(Equipamento *equip);
    // The same edit with the variable's text form before and after (DeviceText) and the
    // texts shown to the user, emitted before deviceModified.
    void valorAlterado(Equipamento *equip, Var::Variavel *var, const QString &antes, const QString &depois,
                       const QString &antesMostrado, const QString &depoisMostrado);
    // The rows found changed (count or current).
    void buscaAtualizada();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Editor {
        Var::Variavel *var = nullptr;
        Tipo tipo = Tipo::Texto;
        QScrollArea *pagina = nullptr;
        bool alterado = false; // date editors: the user moved the date since the last commit
        QString valor;         // the text form at the last commit, for undo
        QString mostrado;      // the same as the user reads it
    };
    // One row of a page and what it is made of, each part at its offset from the row's top.
    // One row of a page and what it is made of; `dispor` places the parts.
    struct Linha {
        Var::Variavel *var = nullptr;
        bool separador = false;
        uint32_t nivel = 0;
        QWidget *editor = nullptr;
        QLabel *descricao = nullptr;
        QLabel *unidade = nullptr;
        QLabel *info = nullptr;
        QFrame *traco = nullptr;
        int larguraEditor = 0; // as built, before a narrow page takes some off
        // Single-line sizes of the labels, measured once.
        QSize tamDescricao, tamUnidade, tamInfo;
        bool visivel = true;
    };

    QScrollArea *criarPagina(const QString &descricao, const std::vector<Var::Variavel *> &linhas);
    QWidget *CriarLinha(Var::Variavel &var, QWidget *conteudo, QScrollArea *pagina);
    // Places the rows shown of page `p` for a viewport `largura` pixels wide.
    void dispor(size_t p, int largura);
    int larguraEstimada(const QScrollArea *pagina, size_t linhas) const;
    QWidget *criarEditor(Var::Variavel &var, QWidget *conteudo, Tipo &tipo);
    void registrar(QWidget *editor, Var::Variavel &var, Tipo tipo, QScrollArea *pagina);

    bool editExit(QWidget *control);
    bool AplicarValor(Var::Variavel &var, const QString &text);
    void phClick(QWidget *botao);
    void bsClick(QWidget *botao);
    void tbEquipTabSelected(int index);
    void sbMouseWheel(QScrollArea *pagina, int delta);
    void sbClick(QScrollArea *pagina);
    void FormResize();
    void focusChanged(QWidget *old, QWidget *now);

    void marcarModificado();
    // After a change through an editor: the undo record, then the device's mark.
    void alterado(QWidget *editor);
    void aplicarFiltro();
    bool combina(const Linha &linha, const QString &chave) const;
    void mostrarOcorrencia(int indice);
    void destacar(QWidget *descricao, bool ligado);
    void mostrarPagina(int index);
    QWidget *editorContendo(QWidget *w) const;
    Editor *dadosEditor(QWidget *editor);

    QPointer<QTabBar> m_tbEquip;
    QPointer<QStackedWidget> m_pcEquip;
    QPointer<QWidget> m_mainWindow;
    Equipamento *m_equip = nullptr;
    std::vector<QPointer<QScrollArea>> m_paginas;
    std::vector<std::vector<Linha>> m_linhas; // per page
    std::vector<int> m_larguras;              // per page: the viewport width it was laid out for
    bool m_dispondo = false;
    QString m_busca;
    bool m_somenteAlterados = false;
    std::vector<std::pair<int, size_t>> m_ocorrencias; // page, row
    int m_atual = -1;
    QPointer<QWidget> m_destacado;
    std::unordered_map<const QWidget *, Editor> m_editores;
    QMetaObject::Connection m_conexaoTab;
    bool m_aplicando = false;
    bool m_descartando = false;
};
