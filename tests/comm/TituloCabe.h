#pragma once
// Whether a plug-in dialog leaves its title bar room for the whole title.
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>

// A title bar shows the whole title when the window leaves it this much beside its icon and
// buttons (the title in the bold system title font).
inline bool tituloCabe(const QDialog *dialog)
{
    QFont fonte = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    fonte.setBold(true);
    const int texto = QFontMetrics(fonte).horizontalAdvance(dialog->windowTitle());
    qInfo("%s: %d pixels wide, title %d", qPrintable(dialog->objectName()), dialog->width(), texto);
    return dialog->width() >= texto + 120;
}

// Opens a dialog with `abrir` (it returns once the dialog is closed) and tells whether the one
// named `nome` had room for its title; `quandoMostrar` is the test's hook that answers a dialog
// as it appears.
template <class QuandoMostrar, class Abrir>
bool tituloCabeAoAbrir(QuandoMostrar quandoMostrar, const QString &nome, Abrir abrir)
{
    bool cabe = false;
    quandoMostrar(nome, [&cabe](QDialog *dialog) {
        cabe = tituloCabe(dialog);
        dialog->reject();
    });
    abrir();
    return cabe;
}
