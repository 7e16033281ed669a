#pragma once
#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>

class QNetworkAccessManager;

// One HTTPS GET as the updater makes it: TLS 1.2 only, certificates verified, redirects
// followed but never to a less safe scheme, a body cap, an inactivity and a total timeout.
namespace TemplatesUpdate
{
// Limits and trust of one transfer.
struct FetchSettings {
    qint64 maxBytes = 0;
    std::chrono::milliseconds connectTimeout{30000};    // until the secure connection is up
    std::chrono::milliseconds inactivityTimeout{30000}; // without data once connected
    std::chrono::milliseconds totalTimeout{300000};
    QList<QSslCertificate> extraCaCertificates; // trusted besides the system's
    std::function<bool()> cancelled;            // polled while the transfer runs
};

// How a transfer ended, and the body when it succeeded.
struct FetchResult {
    enum class Failure { None, Connection, Http, Other };
    Failure failure = Failure::None;
    int httpStatus = 0;
    QString message; // the reason phrase (Http) or the Portuguese reason (Other)
    QByteArray body; // the whole body on success
};

// Runs a local event loop on the calling thread until the transfer ends.
FetchResult httpsGet(QNetworkAccessManager &manager, const QUrl &url, const FetchSettings &settings);

// The standard reason phrase of an HTTP status code (empty for an unknown code).
QString standardReasonPhrase(int status);
} // namespace TemplatesUpdate
