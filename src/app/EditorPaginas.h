#pragma once
#include <QObject>
#include <QPointer>

#include <unordered_map>
#include <vector>

class Equipamento;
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
    static constexpr int LarguraLinhaSeparadora = 1200;
    static constexpr int PassoRoda = 3;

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

Q_SIGNALS:
    // A committed edit changed a value of the device (the device is already marked modified).
    void deviceModified(Equipamento *equip);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Editor {
        Var::Variavel *var = nullptr;
        Tipo tipo = Tipo::Texto;
        QScrollArea *pagina = nullptr;
        bool alterado = false; // date editors: the user moved the date since the last commit
    };

    QScrollArea *criarPagina(const QString &descricao, const std::vector<Var::Variavel *> &linhas);
    QWidget *CriarLinha(Var::Variavel &var, int &y, QWidget *conteudo, QScrollArea *pagina, int &largura);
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
    QWidget *editorContendo(QWidget *w) const;
    Editor *dadosEditor(QWidget *editor);

    QPointer<QTabBar> m_tbEquip;
    QPointer<QStackedWidget> m_pcEquip;
    QPointer<QWidget> m_mainWindow;
    Equipamento *m_equip = nullptr;
    std::vector<QPointer<QScrollArea>> m_paginas;
    std::unordered_map<const QWidget *, Editor> m_editores;
    QMetaObject::Connection m_conexaoTab;
    bool m_aplicando = false;
    bool m_descartando = false;
};
