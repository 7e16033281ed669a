// tavix-modbus-sim: serves the devices of a simulation file as Modbus units over TCP or RTU.
#include "ModbusSim.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Two ends of a socket pair: the signal handler writes to index 1, and the event loop watches
// index 0.
int signalPipe[2] = {-1, -1};

// Only write() is called here, as Qt calls are not allowed inside a signal handler. A failed write
// is ignored.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// Flushed each time, so a script reading the first line learns the port at once.
void print(FILE *to, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fputc('\n', to);
    std::fflush(to);
}

const char usage[] =
    "Uso: tavix-modbus-sim [-v] [--tcp ENDEREÇO:PORTA | --rtu DISPOSITIVO[:BAUD:PARIDADE:DADOS:PARADA]]\n"
    "                      [--atraso MS] [--atraso-unidade N:MS] [--mudo N] [--excecao N:CÓDIGO]\n"
    "                      [--corromper N] [--curto N] ARQUIVO.xml\n"
    "Serve os equipamentos do arquivo de simulação como unidades Modbus (endereço = unidade).\n"
    "  -v                    uma linha por requisição\n"
    "  --tcp ENDEREÇO:PORTA  Modbus TCP (padrão 127.0.0.1:1502; porta 0 escolhe uma livre)\n"
    "  --rtu DISPOSITIVO     Modbus RTU numa porta serial (padrão 19200:E:8:1)\n"
    "  --atraso MS           espera antes de cada resposta\n"
    "  --atraso-unidade N:MS espera antes de cada resposta da unidade N\n"
    "  --mudo N              a unidade N não responde\n"
    "  --excecao N:CÓDIGO    a unidade N responde tudo com a exceção CÓDIGO\n"
    "  --corromper N         a unidade N responde com quadros corrompidos\n"
    "  --curto N             a unidade N responde com quadros incompletos\n"
    "A primeira linha impressa é a porta TCP em que escuta (ou a porta serial). As escritas voltam ao "
    "arquivo ao sair\n"
    "(Ctrl+C ou sinal de término).\n";

// Prints the message and the usage text, and returns exit status 2 for wrong usage.
int bad(const QString &message)
{
    print(stderr, message);
    std::fputs(usage, stderr);
    return 2;
}

// The range is inclusive, and *value is left unchanged when parsing fails.
bool parseInt(const QString &text, int min, int max, int *value)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < min || v > max) return false;
    *value = v;
    return true;
}

// Needs exactly one colon. "3:250" gives unit 3 and value 250. Units outside 1..247 are rejected.
bool parsePair(const QString &text, int max, int *unit, int *value)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    return parts.size() == 2 && parseInt(parts[0], 1, 247, unit) && parseInt(parts[1], 0, max, value);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    ModbusSim::Options options;
    QString tcp = QStringLiteral("127.0.0.1:1502");
    QString rtu;
    QString file;
    // Options are applied in order. The later of --tcp and --rtu wins, because --tcp clears rtu
    // and a non-empty rtu selects the serial line.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // Consumes the following argument as this option's value by advancing i. Returns false
        // when the option is last.
        auto value = [&](QString *out) {
            if (i + 1 >= args.size()) return false;
            *out = args.at(++i);
            return true;
        };
        QString v;
        int unit = 0, number = 0;
        if (a == QLatin1String("-v")) {
            options.verbose = true;
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            std::fputs(usage, stdout);
            return 0;
        } else if (a == QLatin1String("--tcp")) {
            if (!value(&tcp)) return bad(QStringLiteral("Falta o endereço depois de --tcp."));
            rtu.clear();
        } else if (a == QLatin1String("--rtu")) {
            if (!value(&rtu)) return bad(QStringLiteral("Falta o dispositivo depois de --rtu."));
        } else if (a == QLatin1String("--atraso")) {
            if (!value(&v) || !parseInt(v, 0, 60000, &options.atrasoMs))
                return bad(QStringLiteral("--atraso pede um tempo de 0 a 60000 ms."));
        } else if (a == QLatin1String("--atraso-unidade")) {
            if (!value(&v) || !parsePair(v, 60000, &unit, &number))
                return bad(QStringLiteral("--atraso-unidade pede UNIDADE:MS."));
            // operator[] creates a default Fault for a new unit, so several options for the same
            // unit combine.
            options.faults[unit].atrasoMs = number;
        } else if (a == QLatin1String("--mudo")) {
            if (!value(&v) || !parseInt(v, 1, 247, &unit))
                return bad(QStringLiteral("--mudo pede uma unidade de 1 a 247."));
            options.faults[unit].mudo = true;
        } else if (a == QLatin1String("--excecao")) {
            // Code 0 is refused, because 0 in Fault means no forced exception.
            if (!value(&v) || !parsePair(v, 255, &unit, &number) || number < 1)
                return bad(QStringLiteral("--excecao pede UNIDADE:CÓDIGO (código de 1 a 255)."));
            options.faults[unit].excecao = number;
        } else if (a == QLatin1String("--curto")) {
            if (!value(&v) || !parseInt(v, 1, 247, &unit))
                return bad(QStringLiteral("--curto pede uma unidade de 1 a 247."));
            options.faults[unit].curto = true;
        } else if (a == QLatin1String("--corromper")) {
            if (!value(&v) || !parseInt(v, 1, 247, &unit))
                return bad(QStringLiteral("--corromper pede uma unidade de 1 a 247."));
            options.faults[unit].corromper = true;
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return bad(QStringLiteral("Opção desconhecida: %1").arg(a));
        } else if (file.isEmpty()) {
            file = a;
        } else {
            return bad(QStringLiteral("Só um arquivo de simulação, por favor."));
        }
    }
    if (file.isEmpty()) return bad(QStringLiteral("Falta o arquivo de simulação."));

    // The file is loaded before any port is opened, so a bad file exits with status 1 without
    // listening.
    ModbusSim sim(file, options);
    QString error;
    if (!sim.load(&error)) {
        print(stderr, error);
        return 1;
    }

    if (!rtu.isEmpty()) {
        // Accepts either "DEVICE" with the 19200:E:8:1 defaults, or all five fields.
        const QStringList parts = rtu.split(QLatin1Char(':'));
        int baud = 19200, dataBits = 8, stopBits = 1;
        char parity = 'E';
        if (parts.size() == 5) {
            const QString p = parts[2].toUpper();
            if (!parseInt(parts[1], 300, 4000000, &baud) ||
                (p != QLatin1String("N") && p != QLatin1String("E") && p != QLatin1String("O")) ||
                !parseInt(parts[3], 7, 8, &dataBits) || !parseInt(parts[4], 1, 2, &stopBits))
                return bad(QStringLiteral("Parâmetros seriais inválidos: %1").arg(rtu));
            parity = p.at(0).toLatin1();
        } else if (parts.size() != 1) {
            return bad(
                QStringLiteral("Use --rtu DISPOSITIVO ou --rtu DISPOSITIVO:BAUD:PARIDADE:DADOS:PARADA."));
        }
        if (!sim.openRtu(parts[0], baud, parity, dataBits, stopBits, &error)) {
            print(stderr, error);
            return 1;
        }
        // The first line of output is the device name for RTU, or the real port for TCP, which
        // matters when port 0 was asked for.
        print(stdout, parts[0]);
    } else {
        const qsizetype colon = tcp.lastIndexOf(QLatin1Char(':'));
        int port = -1;
        if (colon <= 0 || !parseInt(tcp.mid(colon + 1), 0, 65535, &port))
            return bad(QStringLiteral("Use --tcp ENDEREÇO:PORTA, como 127.0.0.1:1502."));
        uint16_t listening = 0;
        if (!sim.listenTcp(tcp.left(colon), uint16_t(port), &listening, &error)) {
            print(stderr, error);
            return 1;
        }
        print(stdout, QString::number(listening));
    }

    // Signals only wake the event loop; the file is written back on the way out.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        struct sigaction action {
        };
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        for (int s : {SIGINT, SIGTERM, SIGHUP})
            sigaction(s, &action, nullptr);
        auto *notifier = new QSocketNotifier(qintptr(signalPipe[0]), QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    }
    // Ignored so that writing to a socket whose client has gone returns an error instead of
    // killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    app.exec();
    // Runs once the event loop exits after a signal, so writes made by masters reach the file. A
    // failed save gives exit status 1.
    if (!sim.save(&error)) {
        print(stderr, error);
        return 1;
    }
    return 0;
}
