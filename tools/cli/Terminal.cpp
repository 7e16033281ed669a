/*
 * Reads the text behind a command argument (standard input, a file, or the argument itself) and
 * writes UTF-8 lines to standard output and standard error. Reads are capped at maxInput bytes,
 * and a leading byte order mark is removed. splitLines turns the text that was read into lines.
 */
#include "Terminal.h"

#include <QFile>
#include <cstdio>

namespace Terminal
{

namespace
{
// A block of 16 MiB as hexadecimal text, with room for whitespace.
constexpr qint64 maxInput = 64 * 1024 * 1024;

void write(FILE *stream, const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

bool readAll(QFile &file, const QString &shown, QString *text, QString *error)
{
    // Reads one byte past the cap, so a 64 MiB input passes and a 64 MiB + 1 byte input is
    // rejected without loading the rest.
    const QByteArray bytes = file.read(maxInput + 1);
    if (bytes.size() > maxInput) {
        *error = QStringLiteral("Entrada '%1' grande demais (máximo de %2 bytes)")
                     .arg(shown, QString::number(maxInput));
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("Erro ao ler '%1'").arg(shown);
        return false;
    }
    *text = QString::fromUtf8(bytes);
    // Editors on other systems may put a byte order mark in front of the first line.
    if (text->startsWith(QChar(0xFEFF))) text->remove(0, 1);
    return true;
}
} // namespace

void out(const QString &line)
{
    write(stdout, line);
}

void err(const QString &line)
{
    // Flushes pending standard output first, so lines sent to both streams keep their order when
    // they share a terminal.
    std::fflush(stdout);
    write(stderr, line);
}

bool readArgument(const QString &arg, bool inlineAllowed, QString *text, QString *error)
{
    if (arg == QLatin1String("-")) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            *error = QStringLiteral("Não foi possível ler a entrada padrão");
            return false;
        }
        return readAll(in, QStringLiteral("entrada padrão"), text, error);
    }
    // When inline text is not allowed, an argument starting with '@' is opened as a file with that
    // name, '@' included.
    QString path = arg;
    if (inlineAllowed) {
        if (!arg.startsWith(QLatin1Char('@'))) {
            *text = arg;
            return true;
        }
        path = arg.mid(1);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Não foi possível abrir o arquivo '%1'").arg(path);
        return false;
    }
    return readAll(file, path, text, error);
}

QStringList splitLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // A text ending in LF gives an empty last piece, which is dropped. For example "a\r\nb\n"
    // gives ["a", "b"]. An empty text gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    return lines;
}

} // namespace Terminal
