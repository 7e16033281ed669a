#pragma once
#include "common/XmlPrescan.h"
#include "update/TemplatesUpdateView.h"

#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QThread>
#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class TFileLog;

// Settings of a TemplatesThread; the defaults are the program's.
struct TemplatesThreadOptions {
    // Wait after a failed index download; a termination request cuts it short.
    std::chrono::milliseconds retryDelay = std::chrono::seconds(300);
    // A server that has not completed the secure connection by then counts as unreachable.
    std::chrono::milliseconds connectTimeout = std::chrono::seconds(30);
    // A connected transfer that receives nothing for this long is abandoned.
    std::chrono::milliseconds inactivityTimeout = std::chrono::seconds(30);
    // No transfer lasts longer than this.
    std::chrono::milliseconds transferLimit = std::chrono::minutes(5);
    // Certificate authorities trusted besides the system's (tests use their own).
    QList<QSslCertificate> extraCaCertificates;
};

// Background updater of the device templates: downloads the index from the server named in
// Equipamentos/templates.ini, then every template newer than the last completed pass, logging
// to Equipamentos/TemplatesLog.txt (both in Folders::dataDir()). It starts running when
// constructed and ends after one completed pass; a failed index download is retried.
class TemplatesThread final : public QThread
{
    Q_OBJECT

public:
    static constexpr qint64 IndexMaxSize = XmlPrescan::IndexMaxBytes;
    static constexpr qint64 TemplateMaxSize = XmlPrescan::TemplateMaxBytes;

    // view receives the updater's requests on the thread that constructs this object, for as
    // long as receiver (usually the main window implementing view) exists; both may be null.
    TemplatesThread(TemplatesUpdateView *view, QObject *receiver, TemplatesThreadOptions options = {},
                    QObject *parent = nullptr);
    // Requests termination and waits for the thread (a transfer is abandoned within a second).
    ~TemplatesThread() override;

    // Percent-encodes the low 8 bits of each code unit, keeping letters, digits and ".-_~".
    static QString CodificarURL(const QString &text);

protected:
    void run() override;

private:
    enum class Kind { Index, Template };

    void work();
    bool Baixar(const QString &id, const QString &path, Kind kind, QByteArray *received = nullptr);
    bool writeFile(const QString &path, const QByteArray &bytes);
    void waitRetry();
    void log(const QString &text);
    void post(std::function<void(TemplatesUpdateView &)> call);

    TemplatesUpdateView *m_view;
    QPointer<QObject> m_receiver; // read on the constructing thread only
    TemplatesThreadOptions m_options;

    // Live only inside run().
    std::unique_ptr<TFileLog> m_log;
    QNetworkAccessManager *m_network = nullptr;
    QString m_server; // https base address without a trailing "/"; empty when unusable
};
