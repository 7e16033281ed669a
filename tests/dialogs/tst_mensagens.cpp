/*
 * Tests Mensagens, a static helper for message boxes and file dialogs. Each test installs a
 * responder that records every Pedido and answers with the next queued Resposta, or a default one
 * when the queue is empty, so calls return without showing anything. caixaReal and erroReal remove
 * the hook and answer a real QMessageBox from a timer that polls for the active modal widget.
 * cleanup clears the responder and the main window so neither carries over to the next test.
 */
#include "TestMain.h"
#include "dialogs/Mensagens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The message and file dialog helper: what each call asks, how answers come back, the real boxes.
class TestMensagens : public QObject
{
    Q_OBJECT

    QList<Mensagens::Pedido> pedidos;
    QList<Mensagens::Resposta> respostas; // consumed in order; empty: OK / cancelled

    void responde()
    {
        // The lambda keeps this, so the recorded requests and the queue are the fields cleared by
        // init.
        Mensagens::setTestResponder([this](const Mensagens::Pedido &p) {
            pedidos.append(p);
            return respostas.isEmpty() ? Mensagens::Resposta{} : respostas.takeFirst();
        });
    }

private Q_SLOTS:
    void init()
    {
        pedidos.clear();
        respostas.clear();
        responde();
    }
    void cleanup()
    {
        Mensagens::setTestResponder({});
        Mensagens::setJanelaPrincipal(nullptr);
    }

    // The title follows the type: Pergunta uses "Aviso", and padraoNao must reach the request
    // unchanged.
    void caixas_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("padraoNao");
        QTest::addColumn<int>("botao");
        QTest::addColumn<bool>("esperado");
        QTest::addColumn<QString>("titulo");
        using T = Mensagens::Tipo;
        QTest::newRow("erro") << int(T::Erro) << false << int(QMessageBox::Ok) << true << "Erro";
        QTest::newRow("aviso") << int(T::Aviso) << false << int(QMessageBox::Ok) << true << "Aviso";
        QTest::newRow("informacao") << int(T::Informacao) << false << int(QMessageBox::Ok) << true
                                    << "Informação";
        QTest::newRow("perguntaSim") << int(T::Pergunta) << true << int(QMessageBox::Yes) << true << "Aviso";
        QTest::newRow("perguntaNao") << int(T::Pergunta) << true << int(QMessageBox::No) << false << "Aviso";
        QTest::newRow("confirmaSim") << int(T::Confirmacao) << false << int(QMessageBox::Yes) << true
                                     << "Confirmação";
        // A box closed some other way is not a Yes.
        QTest::newRow("confirmaFechada")
            << int(T::Confirmacao) << true << int(QMessageBox::NoButton) << false << "Confirmação";
    }
    void caixas()
    {
        QFETCH(int, tipo);
        QFETCH(bool, padraoNao);
        QFETCH(int, botao);
        QFETCH(bool, esperado);
        QFETCH(QString, titulo);
        // Only the button matters here; the path part of the response stays empty.
        respostas.append(Mensagens::Resposta{QMessageBox::StandardButton(botao), {}});
        const QString texto = QStringLiteral("Tem certeza?");
        // Starts true, so the calls that return nothing (erro, aviso, informa) match their
        // expected true.
        bool resultado = true;
        switch (Mensagens::Tipo(tipo)) {
        case Mensagens::Tipo::Erro:
            Mensagens::erro(texto);
            break;
        case Mensagens::Tipo::Aviso:
            Mensagens::aviso(texto);
            break;
        case Mensagens::Tipo::Informacao:
            Mensagens::informa(texto);
            break;
        case Mensagens::Tipo::Pergunta:
            resultado = Mensagens::pergunta(texto, padraoNao);
            break;
        // Covers Confirmacao, the only type left among the table's rows.
        default:
            resultado = Mensagens::confirma(texto, padraoNao);
            break;
        }
        // Each helper call makes exactly one request.
        QCOMPARE(pedidos.size(), 1);
        QCOMPARE(int(pedidos[0].tipo), tipo);
        QCOMPARE(pedidos[0].texto, texto);
        QCOMPARE(pedidos[0].titulo, titulo);
        QCOMPARE(pedidos[0].padraoNao, padraoNao);
        QCOMPARE(resultado, esperado);
    }

    // Without a parent argument the registered main window becomes the parent; an explicit parent
    // takes its place.
    void paiDasCaixas()
    {
        QWidget principal;
        QWidget outro;
        Mensagens::setJanelaPrincipal(&principal);
        Mensagens::erro(QStringLiteral("a"));
        Mensagens::erro(QStringLiteral("b"), &outro);
        QCOMPARE(pedidos.size(), 2);
        QCOMPARE(pedidos[0].pai, &principal);
        QCOMPARE(pedidos[1].pai, &outro);
    }

    void abrirProjeto()
    {
        respostas.append(Mensagens::Resposta{QMessageBox::Ok, QStringLiteral("/tmp/x.pjc")});
        QCOMPARE(Mensagens::abrirProjeto(QStringLiteral("/tmp/anterior.pjc")), QStringLiteral("/tmp/x.pjc"));
        // The queue is empty now, so the default response is a cancel and the result is an empty
        // string.
        QCOMPARE(Mensagens::abrirProjeto(), QString()); // cancelled
        QCOMPARE(pedidos.size(), 2);
        QCOMPARE(int(pedidos[0].tipo), int(Mensagens::Tipo::AbrirArquivo));
        QCOMPARE(pedidos[0].titulo, QStringLiteral("Abrir Projeto Configurador"));
        // The request text carries the starting path, and filters lists the project filter before
        // "all files".
        QCOMPARE(pedidos[0].texto, QStringLiteral("/tmp/anterior.pjc"));
        QCOMPARE(pedidos[0].filtros, (QStringList{QStringLiteral("Projeto Configurador (*.pjc)"),
                                                  QStringLiteral("Todos os arquivos (*)")}));
    }

    void salvarProjeto_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("esperado");
        // .pjc is added only when the file name has no suffix. The dot in "pasta.d" belongs to the
        // folder, so "pasta.d/novo" becomes "pasta.d/novo.pjc".
        QTest::newRow("semSufixo") << "novo"
                                   << "novo.pjc";
        QTest::newRow("comSufixo") << "novo.pjc"
                                   << "novo.pjc";
        QTest::newRow("outroSufixo") << "novo.xml"
                                     << "novo.xml";
        QTest::newRow("pontoNaPasta") << "pasta.d/novo"
                                      << "pasta.d/novo.pjc";
    }
    void salvarProjeto()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, esperado);
        QTemporaryDir dir;
        // Creates the folder so the chosen path in the pontoNaPasta row lies in a folder that
        // exists.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("pasta.d")));
        respostas.append(Mensagens::Resposta{QMessageBox::Ok, dir.filePath(digitado)});
        QCOMPARE(Mensagens::salvarProjeto(dir.filePath(QStringLiteral("velho.pjc"))), dir.filePath(esperado));
        QCOMPARE(pedidos.size(), 1); // a new file asks nothing more
        QCOMPARE(int(pedidos[0].tipo), int(Mensagens::Tipo::SalvarArquivo));
        QCOMPARE(pedidos[0].titulo, QStringLiteral("Salvar Projeto Configurador"));
        QCOMPARE(pedidos[0].texto, dir.filePath(QStringLiteral("velho.pjc")));
    }

    void salvarSobreArquivoExistente()
    {
        QTemporaryDir dir;
        const QString existente = dir.filePath(QStringLiteral("existe.pjc"));
        QFile f(existente);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        // Não brings the dialog back; cancelling it then saves nothing.
        respostas = {{QMessageBox::Ok, dir.filePath(QStringLiteral("existe"))},
                     {QMessageBox::No, {}},
                     {QMessageBox::Ok, {}}};
        QCOMPARE(Mensagens::salvarProjeto(), QString());
        QCOMPARE(pedidos.size(), 3);
        QCOMPARE(int(pedidos[1].tipo), int(Mensagens::Tipo::Pergunta));
        QVERIFY(pedidos[1].padraoNao);
        QVERIFY(pedidos[1].texto.contains(QStringLiteral("existe.pjc")));
        QCOMPARE(int(pedidos[2].tipo), int(Mensagens::Tipo::SalvarArquivo));
        QCOMPARE(pedidos[2].texto, existente);

        pedidos.clear();
        // The second round answers Yes to overwrite, so the existing path is returned after two
        // requests.
        respostas = {{QMessageBox::Ok, existente}, {QMessageBox::Yes, {}}};
        QCOMPARE(Mensagens::salvarProjeto(), existente);
        QCOMPARE(pedidos.size(), 2);
    }

    // Without the hook the real box shows: Portuguese buttons, its icon, Não as default when asked.
    void caixaReal_data()
    {
        QTest::addColumn<bool>("padraoNao");
        QTest::newRow("padraoNao") << true;
        QTest::newRow("padraoSim") << false;
    }
    void caixaReal()
    {
        QFETCH(bool, padraoNao);
        // Without a responder the real box shows, so the timer below must answer it.
        Mensagens::setTestResponder({});
        QStringList botoes;
        QString padrao;
        int icone = -1;
        // pergunta blocks inside the box's event loop, so the timer polls every 10 ms from inside
        // it. The references the lambda holds stay valid because pergunta returns only after the
        // box closes.
        QTimer relogio;
        connect(&relogio, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) return;
            // Stopped on the first box found, so the lambda acts only once.
            relogio.stop();
            for (QAbstractButton *b : box->buttons())
                botoes.append(b->text());
            padrao = box->defaultButton() ? box->defaultButton()->text() : QString();
            icone = box->icon();
            // Clicking Sim makes pergunta return true, which the QVERIFY below expects.
            box->button(QMessageBox::Yes)->click();
        });
        relogio.start(10);
        QVERIFY(Mensagens::pergunta(QStringLiteral("Apagar?"), padraoNao));
        // Sorted so the comparison does not depend on the order the style lays the buttons out in.
        botoes.sort();
        QCOMPARE(botoes, (QStringList{QStringLiteral("Não"), QStringLiteral("Sim")}));
        QCOMPARE(padrao, padraoNao ? QStringLiteral("Não") : QStringLiteral("Sim"));
        QCOMPARE(icone, int(QMessageBox::Warning));
    }

    void erroReal()
    {
        Mensagens::setTestResponder({});
        QStringList botoes;
        int icone = -1;
        QTimer relogio;
        connect(&relogio, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) return;
            relogio.stop();
            for (QAbstractButton *b : box->buttons())
                botoes.append(b->text());
            icone = box->icon();
            // Esc closes the error box; its only button must be OK and its icon Critical.
            QTest::keyClick(box, Qt::Key_Escape);
        });
        relogio.start(10);
        Mensagens::erro(QStringLiteral("Falhou"));
        QCOMPARE(botoes, QStringList{QStringLiteral("OK")});
        QCOMPARE(icone, int(QMessageBox::Critical));
    }
};

TAVIX_GUI_TEST_MAIN(TestMensagens, "pt_BR")
#include "tst_mensagens.moc"
