#pragma once
#include <QStringList>

namespace Comandos
{
// tavix-cli projeto ARQUIVO.pjc: the networks, devices and values of a project file.
int projeto(const QStringList &args);
} // namespace Comandos
