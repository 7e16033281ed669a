#pragma once
#include <QStringList>

namespace Comandos
{
// tavix-cli projeto ARQUIVO.pjc: the networks, devices and values of a project file.
int projeto(const QStringList &args);
// tavix-cli exportar ARQUIVO.pjc [SAIDA.csv]: every value of every device as CSV, on standard
// output or into SAIDA.csv.
int exportar(const QStringList &args);
} // namespace Comandos
