/*
 * Runs the device-template update on its own thread. work reads templates.ini for the server
 * address and the stamp of the last completed pass, then downloads and checks the index. A failed
 * index download is retried after retryDelay. It then fetches each template whose Data is newer
 * than that stamp, and when none of those downloads failed it writes a new stamp back. Downloads
 * go through httpsGet on a QNetworkAccessManager that lives on work's stack and is reached through
 * m_network. The view is reached only through post, which queues calls to the thread this object
 * belongs to. Interruption is polled between files, during retry waits and inside transfers.
 */
#include "TemplatesThread.h"

#include "comm/TFileLog.h"
#include "common/Folders.h"
#include "common/Guard.h"
#include "common/IniFile.h"
#include "common/SafeFile.h"
#include "update/HttpsGet.h"
#include "update/UpdateTarget.h"
#include "update/UpdateXml.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QUrl>
#include <algorithm>

namespace
{
// Section of templates.ini that holds IDArquivo, Atualizou and Servidor.
const QString Sys = QStringLiteral("SYS");

// The [SYS] Servidor value as a base address, or empty when it is not an https address.
QString serverBase(const QString &value)
{
    QString text = value.trimmed();
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    const QUrl url(text, QUrl::StrictMode);
    // A path is appended to this base later, so a value with a query or a fragment, or with no
    // host, is unusable. The scheme is compared without regard to case.
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        return QString();
    return text;
}

// "yyyy/mm/dd_hh:mm:ss" with "/" and ":" whatever the locale: the index's Data uses them and
// is compared with this text code unit by code unit.
QString updateStamp(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    // Fixed widths with zero padding make text order match time order for four-digit years. That
    // is what lets work compare Data with Atualizou as plain strings.
    return QString::asprintf("%04d/%02d/%02d_%02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                             t.minute(), t.second());
}
// An index names at least one file: a page of the host or an empty list is no index.
bool hasEntries(const QDomDocument &index)
{
    // Only direct children of the root are checked, and one of them with a non-empty Nome is
    // enough.
    for (QDomElement e = index.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (!e.attribute(QStringLiteral("Nome")).isEmpty()) return true;
    return false;
}
} // namespace

TemplatesThread::TemplatesThread(TemplatesUpdateView *view, QObject *receiver, TemplatesThreadOptions options,
                                 QObject *parent)
    : QThread(parent), m_view(view), m_receiver(receiver), m_options(std::move(options))
{
    setObjectName(QStringLiteral("TemplatesThread"));
    // The thread starts here, after the member initialisers have already set view, receiver and
    // options.
    start();
}

TemplatesThread::~TemplatesThread()
{
    // work, waitRetry and httpsGet's cancel check all poll this request. wait therefore returns
    // once the step in progress notices it.
    requestInterruption();
    wait();
}

QString TemplatesThread::CodificarURL(const QString &text)
{
    // Only the low byte of each code unit is used. For example, a space gives "%20" and "é"
    // (U+00E9) gives "%E9".
    static const QByteArray kept = "abcdefghijklmnopqrstuvwxyz.0123456789-_~ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString out;
    out.reserve(text.size() * 3);
    for (const QChar unit : text) {
        const auto byte = static_cast<uchar>(unit.unicode() & 0xFF);
        if (kept.contains(static_cast<char>(byte))) {
            out.append(QLatin1Char(static_cast<char>(byte)));
        } else {
            static const char hex[] = "0123456789ABCDEF";
            out.append(QLatin1Char('%'));
            // The high nibble comes first, then the low one, so byte 0x2F ("/") becomes "%2F".
            out.append(QLatin1Char(hex[byte >> 4]));
            out.append(QLatin1Char(hex[byte & 0x0F]));
        }
    }
    return out;
}

void TemplatesThread::run()
{
    QString error;
    // When Guard::capture returns false, its error text is logged as "Erro: ...".
    if (!Guard::capture([this] { work(); }, &error)) log(QStringLiteral("Erro: ") + error);
    m_log.reset(); // writes the stop entry
}

void TemplatesThread::log(const QString &text)
{
    // Does nothing when the log file could not be created. Text logged before work creates m_log
    // also goes nowhere.
    if (m_log) m_log->Log(text);
}

void TemplatesThread::post(std::function<void(TemplatesUpdateView &)> call)
{
    // Queued to the thread that owns this object; never waits for it.
    QMetaObject::invokeMethod(
        this,
        [this, call = std::move(call)] {
            // Checked when the queued call runs, not when it was posted. Because m_receiver is a
            // QPointer, a receiver destroyed in the meantime drops the call.
            if (m_receiver && m_view) Guard::run([&] { call(*m_view); });
        },
        Qt::QueuedConnection);
}

void TemplatesThread::waitRetry()
{
    // Sleeps in slices clamped to 1..100 ms, so an interruption ends the wait within about 100 ms.
    // The 300 s default therefore takes roughly 3000 slices.
    const QDeadlineTimer deadline(m_options.retryDelay);
    while (!isInterruptionRequested() && !deadline.hasExpired())
        QThread::msleep(static_cast<unsigned long>(std::clamp<qint64>(deadline.remainingTime(), 1, 100)));
}

void TemplatesThread::work()
{
    const QString equipDir = QDir(Folders::dataDir()).filePath(QStringLiteral("Equipamentos"));
    // Created first so the ini load, the log file and the downloads all have their folder.
    QDir().mkpath(equipDir);
    const QString iniPath = equipDir + QStringLiteral("/templates.ini");

    IniFile ini;
    QString iniError;
    // A read failure can only be logged once m_log exists further down; it then ends work with no
    // download.
    const bool iniRead = ini.load(iniPath, &iniError);
    const QString idArquivo = ini.value(Sys, QStringLiteral("IDArquivo"), QString());
    const QString atualizou = ini.value(Sys, QStringLiteral("Atualizou"), QString());
    m_server = serverBase(ini.value(Sys, QStringLiteral("Servidor"), QString()));

    // Without a log the update still runs.
    Guard::capture(
        [&] { m_log = std::make_unique<TFileLog>(equipDir + QStringLiteral("/TemplatesLog.txt")); }, nullptr);
    if (!iniRead) {
        log(QStringLiteral("Erro: ") + iniError);
        return;
    }

    QNetworkAccessManager network;
    // Points at the manager on this stack. The scope guard clears it on every exit, so m_network
    // is never left pointing at a destroyed manager.
    m_network = &network;
    const auto forgetNetwork = qScopeGuard([this] { m_network = nullptr; });

    bool completed = false;
    // Only a failed index download repeats the pass, after waitRetry. Every other outcome either
    // returns or sets completed, and an interruption also ends the loop.
    while (!isInterruptionRequested() && !completed) {
        log(QStringLiteral("Baixando templates.xml..."));
        const QString indexPath = equipDir + QStringLiteral("/templates.xml");
        QByteArray indexBytes;
        if (!Baixar(idArquivo, indexPath, Kind::Index, &indexBytes)) {
            log(QStringLiteral("...erro!"));
            waitRetry();
            continue;
        }

        // Checked before it replaces the old index: an unusable one ends the update for this run
        // and leaves both the old index and the date of the last pass.
        QDomDocument index;
        auto reason =
            TemplatesUpdate::parseXml(indexBytes, IndexMaxSize, QStringLiteral("templates.xml"), index);
        if (!reason && !hasEntries(index))
            reason = QStringLiteral("Arquivo 'templates.xml' sem nenhum arquivo de template");
        if (reason) {
            log(QStringLiteral("Erro: ") + *reason);
            log(QStringLiteral("...erro!"));
            return;
        }
        if (!writeFile(indexPath, indexBytes)) {
            log(QStringLiteral("...erro!"));
            return;
        }
        log(QStringLiteral("...ok"));
        if (isInterruptionRequested()) continue; // checked between files
        post([](TemplatesUpdateView &v) { v.ShowPanelTemplates(true); });

        QList<QDomElement> entries;
        for (QDomElement e = index.documentElement().firstChildElement(); !e.isNull();
             e = e.nextSiblingElement())
            entries.append(e);
        const qsizetype n = entries.size();
        bool anyFailed = false;
        for (qsizetype i = 0; i < n; ++i) {
            const QDomElement &e = entries.at(i);
            const QString path = e.attribute(QStringLiteral("Path"));
            const QString nome = e.attribute(QStringLiteral("Nome"));
            const QString data = e.attribute(QStringLiteral("Data"));
            const QString idgd = e.attribute(QStringLiteral("IDGD"));
            // Compared as text. Because of updateStamp's format, an empty Atualizou makes every
            // non-empty Data newer, so the first run fetches every entry.
            if (data > atualizou) {
                const TemplatesUpdate::Target target = TemplatesUpdate::resolveTarget(equipDir, path, nome);
                // A refused entry does not set anyFailed, so it does not hold back the new
                // Atualizou stamp.
                if (target.path.isEmpty()) {
                    // Refused for good: retrying at the next start would not help.
                    log(QStringLiteral("Erro: ") + target.error);
                } else if (Baixar(idgd, target.path, Kind::Template)) {
                    log(QStringLiteral("Atualizou ") + nome);
                    // Percent of entries gone through so far, skipped ones included; 3 of 8 gives
                    // 100*3/8 = 37. It is posted only after a successful download.
                    const int position = static_cast<int>(100 * (i + 1) / n);
                    post([position](TemplatesUpdateView &v) { v.SetProgressTemplates(position); });
                } else {
                    anyFailed = true;
                }
            }
            if (isInterruptionRequested()) break;
        }
        if (isInterruptionRequested()) continue; // an interrupted pass writes nothing

        post([](TemplatesUpdateView &v) { v.ShowPanelTemplates(false); });
        // A failed template is fetched again at the next start.
        if (!anyFailed) {
            IniFile current; // re-read: keep whatever changed in the file meanwhile
            QString error;
            // When the re-read fails, the copy read at start is written instead, so the new stamp
            // is still recorded.
            if (!current.load(iniPath, &error)) current = ini;
            current.setValue(Sys, QStringLiteral("Atualizou"), updateStamp(QDateTime::currentDateTime()));
            if (!current.save(iniPath, &error)) log(QStringLiteral("Erro: ") + error);
        }
        log(QStringLiteral("Atualização finalizada!"));
        post([](TemplatesUpdateView &v) { v.ReloadTemplates(); });
        completed = true;
    }
}

bool TemplatesThread::Baixar(const QString &id, const QString &path, Kind kind, QByteArray *received)
{
    if (m_server.isEmpty() || !m_network) {
        log(QStringLiteral("Erro: endereço do servidor de templates ausente ou não HTTPS "
                           "(templates.ini, [SYS] Servidor)"));
        return false;
    }
    // The id is percent-encoded so it stays a single query value; an "&" in it cannot start
    // another parameter.
    const QUrl url(m_server + QStringLiteral("/uc?export=download&id=") + CodificarURL(id), QUrl::StrictMode);

    TemplatesUpdate::FetchSettings settings;
    settings.maxBytes = kind == Kind::Index ? IndexMaxSize : TemplateMaxSize;
    settings.connectTimeout = m_options.connectTimeout;
    settings.inactivityTimeout = m_options.inactivityTimeout;
    settings.totalTimeout = m_options.transferLimit;
    settings.extraCaCertificates = m_options.extraCaCertificates;
    // Lets a termination request abort the transfer at httpsGet's next 200 ms poll.
    settings.cancelled = [this] { return isInterruptionRequested(); };
    const TemplatesUpdate::FetchResult result = TemplatesUpdate::httpsGet(*m_network, url, settings);

    using Failure = TemplatesUpdate::FetchResult::Failure;
    switch (result.failure) {
    case Failure::None:
        break;
    case Failure::Connection:
        log(QStringLiteral("Erro de Socket: Não foi possível se conectar ao servidor."));
        return false;
    case Failure::Http:
        log(QStringLiteral("Erro de HTTP: %1 %2").arg(QString::number(result.httpStatus), result.message));
        return false;
    case Failure::Other:
        log(QStringLiteral("Erro: ") + result.message);
        return false;
    }

    // A file host may answer 200 with a page of its own: keep the old template then.
    if (kind == Kind::Template && !TemplatesUpdate::isTemplate(result.body, QFileInfo(path).fileName())) {
        log(QStringLiteral("Erro: arquivo recebido inválido"));
        return false;
    }
    // Filled only when a buffer is passed; work passes one for the index, which it parses.
    if (received) *received = result.body;
    // The index is written by the caller, once its contents were checked.
    return kind == Kind::Index || writeFile(path, result.body);
}

bool TemplatesThread::writeFile(const QString &path, const QByteArray &bytes)
{
    // A temporary file beside the target replaces it only when complete.
    QString reason;
    if (!SafeFile::write(path, bytes, &reason)) {
        log(QStringLiteral("Erro: não foi possível gravar '%1': %2").arg(path, reason));
        return false;
    }
    return true;
}
