/*
 * Builds Roteiro steps that fill in the network, model-chooser and address dialogs, and helpers
 * that click the main window's add buttons with those steps queued. Each helper creates its
 * Roteiro before clicking, because the dialog opens modally inside click() and the Roteiro's timer
 * drives it from the nested event loop. A step left over means the dialog never appeared, and the
 * helper then returns an invalid index.
 */
#pragma once
// Networks and devices added through the main window's own dialogs, for the command tests.
#include "AppFixture.h"
#include "app/RedesView.h"
#include "dialogs/TJanelaAddEditRede.h"
#include "dialogs/TJanelaEscolhaEquips.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

namespace RedeFixture
{
using AppFixture::Roteiro;

inline Roteiro::Passo novaRede(const QString &nome)
{
    return [nome](QWidget *w) {
        auto *janela = qobject_cast<TJanelaAddEditRede *>(w);
        QVERIFY(janela);
        // findText gives -1 when "Simulador" is not listed, which leaves no interface selected
        // instead of failing the step here.
        janela->cbInterface()->setCurrentIndex(janela->cbInterface()->findText(QStringLiteral("Simulador")));
        janela->edDesc()->setText(nome);
        janela->btOk()->click();
    };
}

inline Roteiro::Passo escolherModelo(const QString &nome)
{
    return [nome](QWidget *w) {
        auto *janela = qobject_cast<TJanelaEscolhaEquips *>(w);
        QVERIFY(janela);
        // The match is exact and only looks at column 0; an empty result fails the step.
        const auto itens = janela->lboxEquips()->findItems(nome, Qt::MatchExactly, 0);
        QVERIFY(!itens.isEmpty());
        janela->lboxEquips()->setCurrentItem(itens.constFirst());
        janela->btOk()->click();
    };
}

// The simulator's address dialog.
inline Roteiro::Passo endereco(int valor)
{
    return [valor](QWidget *w) {
        QCOMPARE(w->objectName(), QStringLiteral("SimuladorEndereco"));
        w->findChild<QSpinBox *>(QStringLiteral("endereco"))->setValue(valor);
        qobject_cast<QDialog *>(w)->accept();
    };
}

inline Roteiro::Passo cancelar()
{
    return [](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); };
}

inline QModelIndex adicionarRede(TMainForm &j, const QString &nome)
{
    Roteiro r;
    r << novaRede(nome);
    j.btAddRede()->click();
    if (!r.terminou()) return {};
    // The new network is taken to be the last top-level row of the model.
    return j.modelo()->index(j.modelo()->rowCount() - 1, 0);
}

// A device of the focused node's network, through the chooser and the address dialog.
inline QModelIndex adicionarEquip(TMainForm &j, const QString &modelo, int end)
{
    Roteiro r;
    r << escolherModelo(modelo) << endereco(end);
    j.btAddEquip()->click();
    if (!r.terminou()) return {};
    // Returns whatever node the window has focused once both dialogs have closed.
    return j.focado();
}
} // namespace RedeFixture
