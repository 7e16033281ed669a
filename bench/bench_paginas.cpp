/*
 * Builds a large device template of 500 variables in five groups, cycling through ten variable
 * kinds, and loads it into an Equipamento. It places a tab bar and a stacked widget in a shown
 * window and hands both to EditorPaginas. QBENCHMARK then times building the pages from the
 * device, delivering the events that building posts, and painting the stack at once. After the
 * benchmark, one page per group is expected. TAVIX_GUI_TEST_MAIN runs the class as a Qt Test with
 * its private slots as test functions.
 */
#include "TestMain.h"
#include "app/EditorPaginas.h"
#include "devices/Equipamento.h"

#include <QApplication>
#include <QFile>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>

namespace
{
// A template of `total` variables of every kind with a row, spread over five groups.
QByteArray modeloGrande(int total)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<equipamento nome_equip=\"Grande\" id_equip=\"9\" firmware=\"1\" v_dados=\"1\" "
                     "tam_bloco=\"0\" modo_template=\"vxconfigs\">\n<listas><lista id=\"1\">";
    // A single list of 20 items, referred to by lista_id 1 from the list variables.
    for (int i = 0; i < 20; ++i)
        xml += "<item valor=\"" + QByteArray::number(i) + "\" descricao=\"Opção " + QByteArray::number(i) +
               "\"/>";
    xml += "</lista></listas>\n<grupos>\n";
    const int grupos = 5;
    for (int g = 0; g < grupos; ++g) {
        xml += "<grupo descricao=\"Grupo " + QByteArray::number(g) + "\">\n";
        // Group g covers indices g·total/5 up to (g+1)·total/5, so 500 variables split into five
        // groups of 100. An uneven total spreads the remainder across groups.
        for (int i = g * total / grupos; i < (g + 1) * total / grupos; ++i) {
            const QByteArray n = QByteArray::number(i);
            const QByteArray comum = " tag=\"v" + n + "\" descricao=\"Variável número " + n + "\"";
            // Ten kinds repeat by i % 10. Index 0 of each cycle is a separator, written without
            // the tag shared by the others.
            switch (i % 10) {
            case 0:
                xml += "<variavel tipo=\"separador\" descricao=\"Seção " + n + "\"/>\n";
                break;
            case 1:
                xml += "<variavel tipo=\"unsigned\"" + comum +
                       " storage_size=\"2\" min=\"0\" max=\"1000\" default=\"5\" unidade=\"s\" "
                       "info=\"Dica\"/>\n";
                break;
            case 2:
                xml += "<variavel tipo=\"float\"" + comum +
                       " min=\"0\" max=\"100\" decimais=\"1\" default=\"1.5\"/>\n";
                break;
            case 3:
                xml +=
                    "<variavel tipo=\"string\"" + comum + " max_size=\"20\" fixed=\"0\" default=\"abc\"/>\n";
                break;
            case 4:
                xml += "<variavel tipo=\"lista\"" + comum +
                       " lista_id=\"1\" storage_size=\"1\" default=\"3\"/>\n";
                break;
            case 5:
                xml += "<variavel tipo=\"date\"" + comum + " zero=\"1\" ano=\"1\" default=\"0\"/>\n";
                break;
            case 6:
                xml += "<variavel tipo=\"time\"" + comum + " segundos=\"0\" default=\"08:00\"/>\n";
                break;
            case 7:
                xml += "<variavel tipo=\"ip\"" + comum + " zero=\"1\" default=\"10.0.0.1\"/>\n";
                break;
            case 8:
                xml += "<variavel tipo=\"bitstring\"" + comum +
                       " storage_size=\"1\" num_bits=\"8\" default=\"00000000\"/>\n";
                break;
            default:
                xml += "<variavel tipo=\"bacnetobject\"" + comum + " default=\"0\"/>\n";
                break;
            }
        }
        xml += "</grupo>\n";
    }
    xml += "</grupos>\n</equipamento>\n";
    return xml;
}
} // namespace

// How long the pages of a large device take to appear.
class BenchPaginas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Writes the template to a temporary file, checking that every byte was written. It then loads
    // the template and stops with the load error if loading fails.
    void montar500()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString caminho = dir.filePath(QStringLiteral("grande.eqp"));
        QFile arquivo(caminho);
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        const QByteArray xml = modeloGrande(500);
        QCOMPARE(arquivo.write(xml), qint64(xml.size()));
        arquivo.close();
        Equipamento equip;
        QVERIFY2(equip.LoadTemplate(caminho, true), qPrintable(equip.LoadError()));

        QWidget janela;
        janela.resize(1000, 700);
        auto *tb = new QTabBar(&janela);
        auto *pc = new QStackedWidget(&janela);
        // The tab bar takes the top 32 px and the stack the remaining 668 px of the 1000 × 700
        // window.
        tb->setGeometry(0, 0, 1000, 32);
        pc->setGeometry(0, 32, 1000, 668);
        EditorPaginas editor(tb, pc, &janela);
        janela.show();
        // Waiting until the window is exposed makes the repaint inside the benchmark paint for
        // real.
        QVERIFY(QTest::qWaitForWindowExposed(&janela));

        // Discarding the previous pages, building the new ones and showing the first.
        QBENCHMARK
        {
            editor.MontarPaginas(equip);
            QCoreApplication::sendPostedEvents();
            pc->repaint();
        }
        // After the benchmark, the editor should hold five pages, one for each group of the
        // template.
        QCOMPARE(editor.paginaCount(), 5);
    }
};

TAVIX_GUI_TEST_MAIN(BenchPaginas, "pt_BR")
#include "bench_paginas.moc"
