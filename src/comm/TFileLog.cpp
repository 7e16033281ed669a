#include "TFileLog.h"

#include "common/Regional.h"
#include "common/UserError.h"

#include <QMutexLocker>

namespace
{
QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

QString timeStamp(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    const QChar ds = Regional::dateSeparator();
    const QChar ts = Regional::timeSeparator();
    return twoDigits(d.day()) + ds + twoDigits(d.month()) + ds +
           QString::number(d.year()).rightJustified(4, QLatin1Char('0')) + QLatin1Char(' ') +
           twoDigits(t.hour()) + ts + twoDigits(t.minute()) + ts + twoDigits(t.second()) + QLatin1Char('\t');
}
} // namespace

TFileLog::TFileLog(const QString &fileName, Clock clock) : m_fileName(fileName), m_clock(std::move(clock))
{
    if (!m_clock) m_clock = [] { return QDateTime::currentDateTime(); };
    if (!open())
        throw UserError(QStringLiteral("Não foi possível abrir o arquivo de log '%1': %2")
                            .arg(m_fileName, m_file.errorString()));
    Log(QStringLiteral("[ LOG STARTED! ]"));
}

TFileLog::~TFileLog()
{
    if (m_file.isOpen()) Log(QStringLiteral("[ LOG STOPPED! ]\n") + QString(80, QLatin1Char('-')));
    m_file.close();
}

bool TFileLog::open()
{
    m_file.setFileName(m_fileName);
    // Unbuffered: each line is one write, visible to readers at once.
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

QByteArray TFileLog::toLatin1Bytes(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append('?'); // one character, two code units
            ++i;
        } else if (c.unicode() <= 0xFF) {
            out.append(static_cast<char>(c.unicode()));
        } else {
            out.append('?');
        }
    }
    return out;
}

void TFileLog::Log(const QString &text)
{
    QMutexLocker lock(&m_lock);
    writeLine(text);
    if (!m_restarting && !m_keepFile && m_file.isOpen() && m_file.size() >= MaxSize) Reiniciar();
}

void TFileLog::writeLine(const QString &text)
{
    if (!m_file.isOpen()) return;
    QByteArray line = toLatin1Bytes(timeStamp(m_clock()) + text);
    line.append('\n');
    m_file.write(line); // a short write is not reported: the log never fails its caller
}

bool TFileLog::removeFile(const QString &fileName)
{
    return QFile::remove(fileName);
}

void TFileLog::Reiniciar()
{
    m_restarting = true;
    m_file.close();
    // A file that cannot be deleted keeps its lines: it is appended to and, for the rest of
    // this run, not restarted again (every later line would try).
    const bool removed = removeFile(m_fileName);
    m_keepFile = !removed;
    if (open() && removed) Log(QStringLiteral("[ LOG RE-STARTED! ]"));
    m_restarting = false;
}
