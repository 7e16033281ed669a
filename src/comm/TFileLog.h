#pragma once
#include <QDateTime>
#include <QFile>
#include <QRecursiveMutex>
#include <QString>
#include <functional>

// Append-only text log: one time-stamped Latin-1 line per entry, safe to call from several
// threads, started anew once the file reaches 5 MiB.
class TFileLog
{
public:
    static constexpr qint64 MaxSize = 5242880;
    using Clock = std::function<QDateTime()>;

    // Opens (or creates) fileName and appends "[ LOG STARTED! ]". Throws UserError when the
    // file can be neither opened nor created. clock defaults to the local time (tests set it).
    explicit TFileLog(const QString &fileName, Clock clock = {});
    virtual ~TFileLog();
    TFileLog(const TFileLog &) = delete;
    TFileLog &operator=(const TFileLog &) = delete;

    // Appends "dd/mm/yyyy hh:mm:ss<TAB>text<LF>" (the user's date and time separators).
    // Never throws; write errors are ignored.
    virtual void Log(const QString &text);

    QString fileName() const { return m_fileName; }

    // One byte per character; a character outside Latin-1 becomes '?'.
    static QByteArray toLatin1Bytes(const QString &text);

protected:
    // Deletes the full file before a restart; false when it could not be deleted.
    virtual bool removeFile(const QString &fileName);

private:
    bool open();
    void writeLine(const QString &text);
    void Reiniciar();

    QString m_fileName;
    Clock m_clock;
    QFile m_file;
    QRecursiveMutex m_lock;
    bool m_restarting = false;
    bool m_keepFile = false; // the full file could not be deleted: appended to from then on
};
