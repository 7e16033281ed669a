#pragma once
#include <QString>
#include <QStringList>

// Input and output of tavix-cli: UTF-8 text with LF line ends.
namespace Terminal
{

// Exit statuses.
constexpr int Ok = 0;
constexpr int Falha = 1;
constexpr int Uso = 2;
// Returned by a command for input it cannot use: exit status 2 without the usage text.
constexpr int Invalido = -2;

void out(const QString &line); // one line on standard output
void err(const QString &line); // one line on standard error

// The text of an argument: "-" is standard input, "@arquivo" a file, anything else the
// text itself (only when `inlineAllowed`; otherwise the argument names a file).
// False with *error when the file cannot be read or is too large.
bool readArgument(const QString &arg, bool inlineAllowed, QString *text, QString *error);

// Lines of a text, LF-separated, a CR before the LF dropped.
QStringList splitLines(const QString &text);

} // namespace Terminal
