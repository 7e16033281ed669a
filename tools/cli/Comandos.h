#pragma once
#include <QStringList>

// The commands of tavix-cli; each takes its own arguments and returns the exit status.
namespace Comandos
{
int verificar(const QStringList &args);
int modelos(const QStringList &args);
int decodificar(const QStringList &args);
int codificar(const QStringList &args);
int converter(const QStringList &args);
// Exit 0 when both blocks hold the same values, 1 when they differ, 2 for a block that does not decode.
int comparar(const QStringList &args);
} // namespace Comandos
