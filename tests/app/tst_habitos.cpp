// What a new user meets: the first-run panel and the demonstration project, the keyboard
// shortcuts, the caption, the recent projects and the settings kept in tavix.ini.
#include "AppFixture.h"
#include "TestMain.h"
#include "app/RedesView.h"
#include "common/Configuracoes.h"
#include "common/IniFile.h"
#include "devices/Equipamento.h"
#include "project/Projeto.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

using namespace AppFixture;

class TstHabitos : public QObject
{
    Q_OBJECT

    Pasta pasta;
    Caixas caixas;

    std::unique_ptr<TMainForm> janela()
    {
        auto j = std::make_unique<TMainForm>(opcoesDeTeste());
        j->show();
        return j;
    }
    QString demonstracao() const { return pasta.caminho(QStringLiteral("Exemplos/demonstracao.pjc")); }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(pasta.preparar({}));
        QDir(pasta.dir.path()).mkpath(QStringLiteral("Exemplos"));
        QVERIFY(
            QFile::copy(qEnvironmentVariable("TAVIX_BIN_DIR") + QStringLiteral("/Exemplos/demonstracao.pjc"),
                        demonstracao()));
        caixas.instalar();
    }
    void init()
    {
        caixas.limpar();
        QFile::remove(Configuracoes::Caminho());
    }
    void cleanupTestCase() { Mensagens::setTestResponder({}); }

    // The demonstration opens as an untitled copy holding a device of every shipped template;
    // Ctrl+S then asks where, and the caption, the recent list and the last folder follow.
    void demonstracaoAteSalvar()
    {
        auto j = janela();
        QVERIFY(j->pBoasVindas()->isVisible());
        auto *texto = j->pBoasVindas()->findChild<QLabel *>(QStringLiteral("lbBoasVindas"));
        QCOMPARE(texto->text().count(u'\n'), 1);
        QVERIFY(texto->text().contains(QStringLiteral("Adicionar rede")));
        QCOMPARE(j->windowTitle(), QStringLiteral("Tavix 1.23 [7]"));

        j->pBoasVindas()->findChild<QPushButton *>(QStringLiteral("btDemonstracao"))->click();
        QVERIFY(caixas.textos(Mensagens::Tipo::Erro).isEmpty());
        QVERIFY(!j->pBoasVindas()->isVisible());
        QCOMPARE(j->projeto().Count(), 2);
        QSet<QString> modelos;
        for (int i = 0; i < j->projeto().Count(); ++i)
            for (uint32_t k = 0; k < j->projeto().At(i)->equips.Count(); ++k) {
                const Equipamento *e = j->projeto().At(i)->equips.At(k);
                modelos << QStringLiteral("%1/%2").arg(QString::number(e->id_equip),
                                                       QString::number(e->v_dados));
            }
        QCOMPARE(modelos, (QSet<QString>{"410/1", "1400/3", "1400/4"}));
        QVERIFY(j->arquivoProjeto().isEmpty());
        QCOMPARE(j->windowTitle(), QStringLiteral("Sem título - Tavix 1.23 [7]"));
        QVERIFY(Configuracoes::projetosRecentes().isEmpty());

        j->SetProjetoModificado(true);
        QCOMPARE(j->windowTitle(), QStringLiteral("Sem título* - Tavix 1.23 [7]"));

        const QString destino = pasta.caminho(QStringLiteral("obra.pjc"));
        caixas.arquivo(destino);
        QApplication::setActiveWindow(j.get());
        QVERIFY(QTest::qWaitForWindowActive(j.get()));
        QTest::keyClick(j.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(caixas.textos(Mensagens::Tipo::SalvarArquivo).size(), 1);
        QVERIFY(QFileInfo(destino).isFile());
        QCOMPARE(j->windowTitle(), QStringLiteral("obra.pjc - Tavix 1.23 [7]"));
        QCOMPARE(Configuracoes::projetosRecentes(), QStringList{destino});
        QCOMPARE(Configuracoes::ultimaPasta(), pasta.dir.path());
        // The shipped example is left as it was.
        QVERIFY(QFileInfo(demonstracao()).size() > 0);
    }

    // The typical request without the mouse: Alt+D opens the demonstration with the focus on its
    // first network; F6 goes from the tree to the device's first editor (with a filter on, the row
    // found) and back, committing the value typed; Ctrl+Q closes after the closing questions.
    void teclado()
    {
        auto j = janela();
        QApplication::setActiveWindow(j.get());
        QVERIFY(QTest::qWaitForWindowActive(j.get()));
        QTest::keyClick(j.get(), Qt::Key_D, Qt::AltModifier);
        // A mnemonic clicks its button as an animation: after a moment.
        QTRY_COMPARE(j->projeto().Count(), 2);
        QVERIFY(j->vtRedes()->hasFocus());
        QCOMPARE(j->focado(), j->modelo()->index(0, 0));
        // A network has no pages: the focus stays in the tree.
        QTest::keyClick(j.get(), Qt::Key_F6);
        QVERIFY(j->vtRedes()->hasFocus());

        QTest::keyClick(j->vtRedes(), Qt::Key_Down);
        Equipamento *equip = j->modelo()->equipDe(j->focado());
        QVERIFY(equip);
        QTest::keyClick(j.get(), Qt::Key_F6);
        QWidget *pagina = j->pcEquip()->currentWidget();
        QVERIFY(pagina && pagina->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(j.get(), Qt::Key_F6);
        QVERIFY(j->vtRedes()->hasFocus());
        QVERIFY(!equip->modified);

        QTest::keyClick(j.get(), Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(j->edBusca(), QStringLiteral("tempo minimo ligado"));
        QTest::keyClick(j.get(), Qt::Key_F6);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("180"));
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("300"));
        QTest::keyClick(j.get(), Qt::Key_F6);
        QVERIFY(j->vtRedes()->hasFocus());
        QVERIFY(equip->modified);

        // No to the closing questions keeps the window; Yes to both closes it.
        caixas.limpar();
        QTest::keyClick(j.get(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(j->isVisible());
        QCOMPARE(caixas.textos(Mensagens::Tipo::Pergunta).size(), 2);
        caixas.sim();
        caixas.sim();
        QTest::keyClick(j.get(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!j->isVisible());
    }

    // Delete removes the tree's focused node after its question, only while the tree has the focus.
    void deleteNaArvore()
    {
        auto j = janela();
        j->AbrirProjeto(demonstracao());
        j->vtRedes()->setCurrentIndex(j->modelo()->index(0, 0));
        j->vtRedes()->setFocus();
        QApplication::setActiveWindow(j.get());
        caixas.nao();
        QTest::keyClick(j->vtRedes(), Qt::Key_Delete);
        QCOMPARE(caixas.textos(Mensagens::Tipo::Confirmacao).size(), 1);
        QCOMPARE(j->projeto().Count(), 2);
        caixas.sim();
        QTest::keyClick(j->vtRedes(), Qt::Key_Delete);
        QCOMPARE(j->projeto().Count(), 1);
        QVERIFY(j->windowTitle().startsWith(QStringLiteral("demonstracao.pjc* - ")));
    }

    // The recent list keeps the five newest, newest first; a file gone is dropped with a message.
    void recentes()
    {
        for (int i = 1; i <= 7; ++i)
            Configuracoes::adicionarRecente(pasta.caminho(QStringLiteral("p%1.pjc").arg(i)));
        Configuracoes::adicionarRecente(pasta.caminho(QStringLiteral("p5.pjc")));
        QStringList esperado;
        for (int i : {5, 7, 6, 4, 3})
            esperado << pasta.caminho(QStringLiteral("p%1.pjc").arg(i));
        QCOMPARE(Configuracoes::projetosRecentes(), esperado);

        auto j = janela();
        QCOMPARE(j->btAbrir()->popupMode(), QToolButton::MenuButtonPopup);
        Q_EMIT j->menuRecentes()->aboutToShow();
        QCOMPARE(j->menuRecentes()->actions().size(), 5);
        QCOMPARE(j->menuRecentes()->actions().first()->text(), QStringLiteral("p5.pjc"));
        j->menuRecentes()->actions().first()->trigger();
        QCOMPARE(caixas.textos(Mensagens::Tipo::Erro).size(), 1);
        QCOMPARE(Configuracoes::projetosRecentes().size(), 4);
    }

    // A column the user widened keeps its width in the next window; an unreadable file gives
    // the defaults.
    void larguraDasColunas()
    {
        int padrao = 0;
        {
            auto j = janela();
            padrao = j->vtRedes()->header()->sectionSize(0);
            Configuracoes::setLarguraColuna(0, padrao + 80);
        }
        {
            auto j = janela();
            QCOMPARE(j->vtRedes()->header()->sectionSize(0), padrao + 80);
        }
        QFile f(Configuracoes::Caminho());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(IniFile::MaxBytes + 10, 'x'));
        f.close();
        QCOMPARE(Configuracoes::larguraColuna(0, 123), 123);
        QVERIFY(Configuracoes::projetosRecentes().isEmpty());
    }
};

TAVIX_GUI_TEST_MAIN(TstHabitos, "pt_BR")
#include "tst_habitos.moc"
