// tavix-cli: template checks, block decoding and encoding, and data conversion from the
// command line, for template authors, support and scripts.
#include "ComandoProjeto.h"
#include "Comandos.h"
#include "Terminal.h"
#include "common/Guard.h"

#include <QCoreApplication>

namespace
{
// Printed on standard error when no command or an unknown command is given, and when a command
// returns Uso.
const char *const uso =
    "Uso:\n"
    "  tavix-cli verificar ARQUIVO.eqp\n"
    "  tavix-cli modelos [PASTA]\n"
    "  tavix-cli decodificar ARQUIVO.eqp BLOCO\n"
    "  tavix-cli codificar ARQUIVO.eqp [VALORES|-]\n"
    "  tavix-cli converter ORIGEM.eqp BLOCO DESTINO.eqp\n"
    "  tavix-cli projeto ARQUIVO.pjc\n"
    "  tavix-cli comparar ARQUIVO.eqp BLOCO_A BLOCO_B\n"
    "  tavix-cli exportar ARQUIVO.pjc [SAIDA.csv]\n"
    "BLOCO: texto hexadecimal, @arquivo com o texto, ou - para a entrada padrão.\n"
    "VALORES: arquivo com linhas grupo<TAB>variável<TAB>valor, ou - para a entrada padrão.";
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        Terminal::err(QString::fromUtf8(uso));
        return Terminal::Uso;
    }
    // Removes the command name, so each command receives only its own arguments.
    const QString comando = args.takeFirst();
    using Comando = int (*)(const QStringList &);
    Comando run = nullptr;
    // Names are matched exactly and case-sensitively. A name that matches nothing leaves run null.
    if (comando == QLatin1String("verificar"))
        run = &Comandos::verificar;
    else if (comando == QLatin1String("modelos"))
        run = &Comandos::modelos;
    else if (comando == QLatin1String("decodificar"))
        run = &Comandos::decodificar;
    else if (comando == QLatin1String("codificar"))
        run = &Comandos::codificar;
    else if (comando == QLatin1String("converter"))
        run = &Comandos::converter;
    else if (comando == QLatin1String("comparar"))
        run = &Comandos::comparar;
    else if (comando == QLatin1String("projeto"))
        run = &Comandos::projeto;
    else if (comando == QLatin1String("exportar"))
        run = &Comandos::exportar;
    if (!run) {
        Terminal::err(QStringLiteral("Comando desconhecido: '%1'").arg(comando));
        Terminal::err(QString::fromUtf8(uso));
        return Terminal::Uso;
    }
    // If Guard::capture returns false, the message it put in error is printed and the exit status
    // is Falha. The preset value is not used in that case.
    int status = Terminal::Falha;
    QString error;
    if (!Guard::capture([&] { status = run(args); }, &error)) {
        Terminal::err(error);
        return Terminal::Falha;
    }
    // Invalido becomes exit status 2 with no usage text. Uso also gives 2, but the usage text is
    // printed first.
    if (status == Terminal::Invalido) return Terminal::Uso;
    if (status == Terminal::Uso) Terminal::err(QString::fromUtf8(uso));
    return status;
}
