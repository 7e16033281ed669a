// Nothing cut off or hidden: the rows of every page at the default and the minimum window
// size, the tree's hints for cut names, and the model chooser telling versions apart.
#include "AppFixture.h"
#include "TestMain.h"
#include "app/EditorPaginas.h"
#include "app/PainelCabecalho.h"
#include "app/RedesView.h"
#include "comm/PluginRegistry.h"
#include "devices/Equipamento.h"
#include "dialogs/TFrBacnetObj.h"
#include "dialogs/TJanelaEscolhaEquips.h"
#include "model/Variavel.h"
#include "project/Projeto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTreeWidget>

using namespace AppFixture;

namespace
{
QModelIndex novoEquip(TMainForm &j, const QModelIndex &rede, const QString &modelo)
{
    auto e = std::make_unique<Equipamento>();
    if (!e->LoadTemplate(modelo, true)) return {};
    e->SetAddress(3);
    e->end_string = QStringLiteral("3");
    return j.modelo()->adicionarEquip(*j.GetRede(rede), std::move(e));
}

// Saves what the window shows when TAVIX_CAPTURAS names a folder, to look at the layout.
void capturar(QWidget &janela, const QString &nome)
{
    const QString pasta = qEnvironmentVariable("TAVIX_CAPTURAS");
    if (!pasta.isEmpty()) janela.grab().save(QDir(pasta).filePath(nome + QStringLiteral(".png")));
}

QString nome(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLabel *>(w)) return l->objectName() + u' ' + l->text();
    return QString::fromLatin1(w->metaObject()->className());
}

// What on the page is cut, overlaps or lies beyond the viewport's width; empty when nothing.
QStringList problemas(QScrollArea *pagina)
{
    QStringList p;
    QWidget *conteudo = pagina->widget();
    const int largura = pagina->viewport()->width();
    QList<QWidget *> partes;
    for (QWidget *w : conteudo->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisibleTo(conteudo) && w->objectName() != QStringLiteral("lnSeparador")) partes << w;
    for (QWidget *w : partes) {
        if (w->geometry().right() >= largura)
            p << QStringLiteral("%1 passa da largura (%2 > %3)")
                     .arg(nome(w), QString::number(w->geometry().right()), QString::number(largura));
        if (auto *l = qobject_cast<QLabel *>(w)) {
            // Its whole text within its box.
            const int alto = l->wordWrap() ? l->heightForWidth(l->width()) : l->sizeHint().height();
            if ((!l->wordWrap() && l->width() < l->sizeHint().width()) || l->height() < alto)
                p << QStringLiteral("%1 cortado").arg(nome(w));
        }
    }
    for (qsizetype a = 0; a < partes.size(); ++a)
        for (qsizetype b = a + 1; b < partes.size(); ++b)
            if (partes[a]->geometry().intersects(partes[b]->geometry()))
                p << QStringLiteral("%1 sobre %2").arg(nome(partes[a]), nome(partes[b]));
    if (conteudo->width() > largura) p << QStringLiteral("barra de rolagem horizontal");
    return p;
}
} // namespace

class TstDisposicao : public QObject
{
    Q_OBJECT

    Pasta pasta;
    Caixas caixas;

    static QScrollArea *mostrarPagina(TMainForm &j, int p)
    {
        j.tbEquip()->setCurrentIndex(p);
        QCoreApplication::processEvents();
        return qobject_cast<QScrollArea *>(j.pcEquip()->currentWidget());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(pasta.preparar({QFINDTESTDATA("data/Longos.eqp"), QFINDTESTDATA("data/Longos_v3.eqp")}));
        caixas.instalar();
    }
    void cleanupTestCase() { Mensagens::setTestResponder({}); }

    // Every row of every page of every shipped template, and of one with long texts.
    void paginasInteiras_data()
    {
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<bool>("minima");
        QStringList modelos = QDir(pasta.caminho(QStringLiteral("Equipamentos"))).entryList({"*.eqp"});
        QVERIFY(modelos.size() >= 4);
        for (const QString &m : std::as_const(modelos)) {
            QTest::addRow("%s padrão", qPrintable(m)) << m << false;
            QTest::addRow("%s mínima", qPrintable(m)) << m << true;
        }
    }
    void paginasInteiras()
    {
        QFETCH(QString, modelo);
        QFETCH(bool, minima);
        TMainForm j(opcoesDeTeste());
        if (minima) j.resize(j.minimumSize());
        QVERIFY(ativa(j));
        const QModelIndex e = novoEquip(j, novaRedeSimulador(j, QStringLiteral("R")), modelo);
        QVERIFY(e.isValid());
        j.vtRedes()->setCurrentIndex(e);
        QVERIFY(j.tbEquip()->count() > 0);
        for (int p = 0; p < j.tbEquip()->count(); ++p) {
            QScrollArea *pagina = mostrarPagina(j, p);
            QVERIFY(pagina);
            capturar(j, QStringLiteral("%1_%2_%3")
                            .arg(modelo, minima ? QStringLiteral("min") : QStringLiteral("pad"),
                                 QString::number(p)));
            const QStringList p2 = problemas(pagina);
            QVERIFY2(p2.isEmpty(), qPrintable(j.tbEquip()->tabText(p) + QStringLiteral(": ") +
                                              p2.join(QStringLiteral("; "))));
            QVERIFY(!pagina->horizontalScrollBar()->isVisible());
        }
    }

    // Long texts wrap beside their editors; with no room beside them they go under them; the
    // columns come back when the window widens again.
    void textosLongos()
    {
        TMainForm j(opcoesDeTeste());
        QVERIFY(ativa(j));
        const QModelIndex e =
            novoEquip(j, novaRedeSimulador(j, QStringLiteral("R")), QStringLiteral("Longos.eqp"));
        j.vtRedes()->setCurrentIndex(e);
        Equipamento *equip = j.modelo()->equipDe(e);
        QScrollArea *pagina = mostrarPagina(j, 0);
        QWidget *conteudo = pagina->widget();
        auto info = [&](const QString &comeco) -> QLabel * {
            for (QLabel *l : conteudo->findChildren<QLabel *>(QStringLiteral("lbInfo")))
                if (l->text().startsWith(comeco)) return l;
            return nullptr;
        };
        auto editor = [&](int i) {
            return j.paginas()->editorDe(equip->GetGroup(0).vars.at(size_t(i)).get());
        };
        QLabel *protege = info(QStringLiteral("Protege o compressor"));
        QVERIFY(protege);
        // Too little room beside the unit: under the editor, wrapped, as wide as the page allows.
        QVERIFY(protege->wordWrap());
        QVERIFY(protege->y() > editor(1)->geometry().bottom());
        QCOMPARE(protege->x(), editor(1)->x());
        QCOMPARE(protege->geometry().right(), pagina->viewport()->width() - EditorPaginas::MargemDireita - 1);
        // The next row starts under it.
        QVERIFY(editor(2)->y() > protege->geometry().bottom());
        // A short info stays in its column, on one line.
        QLabel *curto = info(QStringLiteral("Curto"));
        QVERIFY(!curto->wordWrap());
        QCOMPARE(curto->pos(), QPoint(EditorPaginas::InfoX, editor(3)->y() + 2));
        QVERIFY2(problemas(pagina).isEmpty(), qPrintable(problemas(pagina).join(QStringLiteral("; "))));

        // A wide window: beside the row, wrapped at the page's edge.
        j.resize(1500, 520);
        QCoreApplication::processEvents();
        capturar(j, QStringLiteral("longos_largo"));
        QVERIFY(protege->wordWrap());
        QCOMPARE(protege->y(), editor(1)->y() + 2);
        QVERIFY(protege->x() > editor(1)->geometry().right());
        QVERIFY(protege->height() > QFontMetrics(protege->font()).height());
        QVERIFY(editor(2)->y() > protege->geometry().bottom());
        // The list wider than the column pushes its info along instead of running under it.
        QVERIFY(info(QStringLiteral("Escolha o modo"))->x() > editor(2)->geometry().right());
        QVERIFY2(problemas(pagina).isEmpty(), qPrintable(problemas(pagina).join(QStringLiteral("; "))));

        j.resize(j.minimumSize());
        QCoreApplication::processEvents();
        capturar(j, QStringLiteral("longos_min"));
        // The device's name cut in the pane's title is read whole in its hint.
        QCOMPARE(j.findChild<PainelCabecalho *>(QStringLiteral("pfNomeEquip"))->toolTip(), equip->nome_equip);
        // The search strip above the pages fits as well.
        QVERIFY(!j.edBusca()->geometry().intersects(j.cbSomenteAlterados()->geometry()));
        QVERIFY(j.cbSomenteAlterados()->geometry().right() < j.cbSomenteAlterados()->parentWidget()->width());
        QVERIFY(j.cbSomenteAlterados()->width() >= j.cbSomenteAlterados()->sizeHint().width());
        QVERIFY2(problemas(pagina).isEmpty(), qPrintable(problemas(pagina).join(QStringLiteral("; "))));
        // No room beside the row: under the editor.
        QVERIFY(protege->y() > editor(1)->geometry().bottom());
        QCOMPARE(protege->x(), editor(1)->x());
        // The description wraps in the narrowed label column and keeps its whole text.
        QLabel *descricao = nullptr;
        for (QLabel *l : conteudo->findChildren<QLabel *>(QStringLiteral("lbDescricao")))
            if (l->text() == equip->GetGroup(0).vars.at(1)->GetDescricao()) descricao = l;
        QVERIFY(descricao && descricao->wordWrap());
        QVERIFY(descricao->geometry().right() < editor(1)->x());
        // The BACnet frame gives its list and number box less room, both still whole inside it.
        auto *frame = qobject_cast<TFrBacnetObj *>(editor(5));
        QVERIFY(frame);
        QVERIFY(frame->width() < TFrBacnetObj::Largura);
        QVERIFY(frame->rect().contains(frame->editInstance()->geometry()));
        QVERIFY(frame->editInstance()->x() > frame->comboObject()->geometry().right());

        // Wide again: the classic columns.
        j.resize(1037, 520);
        QCoreApplication::processEvents();
        j.resize(1600, 520);
        QCoreApplication::processEvents();
        QCOMPARE(j.findChild<PainelCabecalho *>(QStringLiteral("pfNomeEquip"))->toolTip(), QString());
        j.resize(1037, 520);
        QCoreApplication::processEvents();
        QCOMPARE(editor(1)->pos(), QPoint(EditorPaginas::EditorX, editor(1)->y()));
        QCOMPARE(frame->width(), int(TFrBacnetObj::Largura));
        QCOMPARE(frame->editInstance()->geometry(), QRect(126, 2, 88, 21));
        QVERIFY(problemas(pagina).isEmpty());
    }

    // A name the tree's column cuts is read whole in its hint, with its version; the same for
    // a network's caption.
    void dicasDaArvore()
    {
        TMainForm j(opcoesDeTeste());
        QVERIFY(ativa(j));
        const QString longa = QStringLiteral("Rede do terceiro pavimento, ala norte, quadro elétrico 7");
        const QModelIndex rede = novaRedeSimulador(j, longa);
        const QModelIndex e = novoEquip(j, rede, QStringLiteral("Longos.eqp"));
        j.vtRedes()->expandAll();
        QCoreApplication::processEvents();
        const Equipamento *equip = j.modelo()->equipDe(e);
        const QFontMetrics fm(j.vtRedes()->font());
        // Both cut by the column as it opens.
        QVERIFY(fm.horizontalAdvance(equip->nome_equip) > j.vtRedes()->visualRect(e).width());
        QVERIFY(fm.horizontalAdvance(longa) > j.vtRedes()->visualRect(rede).width());
        QCOMPARE(e.data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Controlador de Climatização com Nome Muito Comprido CC-900\n"
                                "Versão de dados 2, firmware 5.01"));
        QCOMPARE(rede.data(Qt::ToolTipRole).toString(), longa + QStringLiteral(" (Simulador)"));
    }

    // Two versions of one model with the same firmware: the chooser shows them apart, every
    // column wide enough for its texts.
    void escolhaDeVersoes()
    {
        TMainForm j(opcoesDeTeste());
        QVERIFY(ativa(j));
        j.vtRedes()->setCurrentIndex(novaRedeSimulador(j, QStringLiteral("R")));
        QStringList vistos;
        Roteiro r;
        r << [&](QWidget *w) {
            auto *d = qobject_cast<TJanelaEscolhaEquips *>(w);
            QVERIFY(d);
            capturar(*d, QStringLiteral("escolha"));
            QTreeWidget *lista = d->lboxEquips();
            const QList<int> colunas{TJanelaEscolhaEquips::ColDescricao, TJanelaEscolhaEquips::ColVersao,
                                     TJanelaEscolhaEquips::ColFirmware};
            for (int c : colunas)
                QVERIFY(!lista->isColumnHidden(c));
            QCOMPARE(lista->header()->visualIndex(TJanelaEscolhaEquips::ColVersao), 1);
            QCOMPARE(lista->headerItem()->text(TJanelaEscolhaEquips::ColVersao),
                     QStringLiteral("Versão de dados"));
            const QFontMetrics fm(lista->font());
            for (int i = 0; i < lista->topLevelItemCount(); ++i) {
                QTreeWidgetItem *item = lista->topLevelItem(i);
                QStringList linha;
                for (int c : colunas) {
                    linha << item->text(c);
                    QVERIFY2(fm.horizontalAdvance(item->text(c)) < lista->columnWidth(c),
                             qPrintable(item->text(c)));
                }
                vistos << linha.join(u'|');
            }
            // No horizontal scrolling: the columns fit the list.
            QVERIFY(!lista->horizontalScrollBar()->isVisible());
            QVERIFY(d->btOk()->geometry().right() < d->width());
            d->btCancelar()->click();
        };
        j.btAddEquip()->click();
        QVERIFY(r.terminou());
        const QString modelo = QStringLiteral("Controlador de Climatização com Nome Muito Comprido CC-900");
        QVERIFY2(vistos.contains(modelo + QStringLiteral("|2|5.01")), qPrintable(vistos.join(u'\n')));
        QVERIFY(vistos.contains(modelo + QStringLiteral("|3|5.01")));
        QCOMPARE(QSet<QString>(vistos.begin(), vistos.end()).size(), vistos.size());
    }
};

TAVIX_GUI_TEST_MAIN(TstDisposicao, "pt_BR")
#include "tst_disposicao.moc"
