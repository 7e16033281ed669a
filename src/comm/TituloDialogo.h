#pragma once
// For the plug-ins' own dialogs (header only: the plug-ins never link the program's libraries).
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLayout>

#include <algorithm>

namespace TituloDialogo
{
// What a title bar holds besides its text: the window's icon, its buttons and margins.
constexpr int Decoracao = 160;

// The width at which the window manager shows the whole title. Title bars commonly draw it in
// the system's title font, in bold.
inline int larguraParaTitulo(const QString &titulo)
{
    QFont fonte = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    fonte.setBold(true);
    return QFontMetrics(fonte).horizontalAdvance(titulo) + Decoracao;
}

// A native dialog sized from its form alone would be as narrow as its fields and cut its own
// title ("Ender… mento"): it is never made narrower than its title needs.
inline void ajustarAoTitulo(QDialog &dialogo)
{
    const int formulario = dialogo.layout() ? dialogo.layout()->totalMinimumSize().width() : 0;
    dialogo.setMinimumWidth(std::max(formulario, larguraParaTitulo(dialogo.windowTitle())));
}
} // namespace TituloDialogo
