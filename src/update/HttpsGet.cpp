/*
 * Makes one HTTPS GET synchronous. httpsGet sets up TLS 1.2 with peer verification and redirects
 * that never get less safe, starts the request on the caller's manager, and runs a local
 * QEventLoop until the reply finishes. Signal handlers collect the body, enforce the byte cap and
 * restart the inactivity timer. A 200 ms poll checks the cancel callback and the total deadline.
 * Each stop condition sets a flag and aborts the reply. After the loop, the flags, the reply's
 * error and the HTTP status are mapped, in a fixed order, to a FetchResult whose Portuguese
 * messages come from the helpers above it.
 */
#include "HttpsGet.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <memory>

namespace TemplatesUpdate
{
namespace
{
// Passed to setMaximumRedirectsAllowed; one redirect more ends the reply with
// TooManyRedirectsError, which is reported as Other.
constexpr int MaxRedirects = 10;
// Polling period of the checks timer, so a cancel request or an expired total deadline is acted on
// at most about this late.
constexpr int CheckIntervalMs = 200;

// These are the errors that mean the server was never reached. httpsGet reports them as Connection
// with an empty message, so the caller words that case itself.
bool isConnectionFailure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

// Returns the text of the first error that is not NoError; any kind without its own case reads as
// untrusted. With an empty list, or one holding only NoError, the handshake failure is put down to
// TLS 1.2 being unavailable.
QString tlsFailureText(const QList<QSslError> &errors)
{
    for (const QSslError &e : errors) {
        switch (e.error()) {
        case QSslError::CertificateExpired:
            return QStringLiteral("certificado do servidor expirado");
        case QSslError::CertificateNotYetValid:
            return QStringLiteral("certificado do servidor ainda não válido");
        case QSslError::HostNameMismatch:
            return QStringLiteral("certificado não corresponde ao servidor");
        case QSslError::CertificateRevoked:
            return QStringLiteral("certificado do servidor revogado");
        case QSslError::NoError:
            break;
        default:
            return QStringLiteral("certificado do servidor não confiável");
        }
    }
    return QStringLiteral("TLS 1.2 não disponível");
}

QString otherFailureText(const QNetworkReply &reply, const QList<QSslError> &sslErrors)
{
    // An answer compressed by the server (gzip, deflate) that does not inflate.
    if (reply.errorString().startsWith(QLatin1String("Decompression failed"))) {
        // The Content-Encoding header names the scheme in the message, or "?" when the server sent
        // none.
        const QString encoding = QString::fromLatin1(reply.rawHeader("Content-Encoding")).trimmed();
        return QStringLiteral("resposta compactada (%1) que não pôde ser descompactada: dados inválidos")
            .arg(encoding.isEmpty() ? QStringLiteral("?") : encoding);
    }
    switch (reply.error()) {
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("redirecionamento para endereço não seguro recusado");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("redirecionamentos em excesso");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("falha na conexão segura: ") + tlsFailureText(sslErrors);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("o servidor encerrou a conexão");
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("protocolo não suportado");
    default:
        // The catch-all keeps Qt's own error string, so an unexpected error still carries a
        // readable cause.
        return QStringLiteral("falha na transferência (%1)").arg(reply.errorString());
    }
}

// status stays 0 for every failure but Http, and body stays empty.
FetchResult fail(FetchResult::Failure failure, const QString &message, int status = 0)
{
    FetchResult r;
    r.failure = failure;
    r.message = message;
    r.httpStatus = status;
    return r;
}
} // namespace

// httpsGet falls back to this when the reply carries no reason phrase, so a 404 still reads "Not
// Found". 1xx and 2xx codes, and codes not listed here, give an empty string.
QString standardReasonPhrase(int status)
{
    switch (status) {
    case 300:
        return QStringLiteral("Multiple Choices");
    case 301:
        return QStringLiteral("Moved Permanently");
    case 302:
        return QStringLiteral("Found");
    case 303:
        return QStringLiteral("See Other");
    case 304:
        return QStringLiteral("Not Modified");
    case 307:
        return QStringLiteral("Temporary Redirect");
    case 308:
        return QStringLiteral("Permanent Redirect");
    case 400:
        return QStringLiteral("Bad Request");
    case 401:
        return QStringLiteral("Unauthorized");
    case 402:
        return QStringLiteral("Payment Required");
    case 403:
        return QStringLiteral("Forbidden");
    case 404:
        return QStringLiteral("Not Found");
    case 405:
        return QStringLiteral("Method Not Allowed");
    case 406:
        return QStringLiteral("Not Acceptable");
    case 407:
        return QStringLiteral("Proxy Authentication Required");
    case 408:
        return QStringLiteral("Request Timeout");
    case 409:
        return QStringLiteral("Conflict");
    case 410:
        return QStringLiteral("Gone");
    case 411:
        return QStringLiteral("Length Required");
    case 412:
        return QStringLiteral("Precondition Failed");
    case 413:
        return QStringLiteral("Content Too Large");
    case 414:
        return QStringLiteral("URI Too Long");
    case 415:
        return QStringLiteral("Unsupported Media Type");
    case 416:
        return QStringLiteral("Range Not Satisfiable");
    case 417:
        return QStringLiteral("Expectation Failed");
    case 421:
        return QStringLiteral("Misdirected Request");
    case 422:
        return QStringLiteral("Unprocessable Content");
    case 425:
        return QStringLiteral("Too Early");
    case 426:
        return QStringLiteral("Upgrade Required");
    case 428:
        return QStringLiteral("Precondition Required");
    case 429:
        return QStringLiteral("Too Many Requests");
    case 431:
        return QStringLiteral("Request Header Fields Too Large");
    case 451:
        return QStringLiteral("Unavailable For Legal Reasons");
    case 500:
        return QStringLiteral("Internal Server Error");
    case 501:
        return QStringLiteral("Not Implemented");
    case 502:
        return QStringLiteral("Bad Gateway");
    case 503:
        return QStringLiteral("Service Unavailable");
    case 504:
        return QStringLiteral("Gateway Timeout");
    case 505:
        return QStringLiteral("HTTP Version Not Supported");
    case 511:
        return QStringLiteral("Network Authentication Required");
    default:
        return QString();
    }
}

FetchResult httpsGet(QNetworkAccessManager &manager, const QUrl &url, const FetchSettings &settings)
{
    // An invalid URL or any scheme other than "https" is refused before a request is made.
    if (!url.isValid() || url.scheme() != QLatin1String("https"))
        return fail(FetchResult::Failure::Other, QStringLiteral("endereço não HTTPS recusado"));

    QNetworkRequest request(url);
    // Starting from the default configuration keeps the system's CA store. The extra certificates
    // are added to it, not put in its place.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setProtocol(QSsl::TlsV1_2);
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!settings.extraCaCertificates.isEmpty()) ssl.addCaCertificates(settings.extraCaCertificates);
    request.setSslConfiguration(ssl);
    // Redirects are followed, but a step from https to http ends the reply with
    // InsecureRedirectError, which is reported as Other below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    request.setTransferTimeout(0); // our own timers below tell a connection failure from a stall

    // The unique_ptr deletes the reply on every return path of this function.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    QByteArray body;
    // Each stop reason sets its own flag before abort(). abort() leaves OperationCanceledError in
    // every case, so only these flags tell the cases apart afterwards.
    bool tooLarge = false, stalled = false, expired = false, cancelled = false, connected = false;

    // Until the connection is up it measures the connect phase, then the silence between data.
    QTimer inactivity;
    // Single-shot and first armed with connectTimeout. markConnected restarts it with
    // inactivityTimeout, and after that each readyRead restarts it with that same interval.
    inactivity.setSingleShot(true);
    inactivity.setInterval(settings.connectTimeout);
    QTimer checks;
    checks.setInterval(CheckIntervalMs);
    QElapsedTimer elapsed;
    elapsed.start();

    const auto abortWith = [&](bool &flag) {
        flag = true;
        reply->abort();
    };
    QList<QSslError> sslErrors;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, &loop,
                     [&](const QList<QSslError> &errors) { sslErrors += errors; }); // reported, never ignored
    // Runs on encrypted and on every metaDataChanged. Later calls only restart the inactivity
    // wait, so either signal is enough to count the server as reached.
    const auto markConnected = [&] {
        connected = true;
        inactivity.start(settings.inactivityTimeout);
    };
    QObject::connect(reply.get(), &QNetworkReply::encrypted, &loop, markConnected);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        markConnected();
        // The announced Content-Length is checked before any body arrives. For example, with
        // maxBytes 1000, a header of 5000 aborts at once. Without the header, only readyRead's
        // running total applies.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > settings.maxBytes) abortWith(tooLarge);
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        inactivity.start();
        body += reply->readAll();
        // The test is a strict >, so a body of exactly maxBytes bytes is accepted.
        if (body.size() > settings.maxBytes) abortWith(tooLarge);
    });
    QObject::connect(&inactivity, &QTimer::timeout, &loop, [&] { abortWith(stalled); });
    // The total deadline is measured from before the request started, so time spent connecting
    // counts against it.
    QObject::connect(&checks, &QTimer::timeout, &loop, [&] {
        if (settings.cancelled && settings.cancelled())
            abortWith(cancelled);
        else if (elapsed.hasExpired(settings.totalTimeout.count()))
            abortWith(expired);
    });
    inactivity.start();
    checks.start();
    // A reply that had already finished would never deliver finished to the loop, so exec is
    // skipped in that case.
    if (!reply->isFinished()) loop.exec();
    inactivity.stop();
    checks.stop();
    // Picks up data still unread when finished fired. It is skipped after any abort, so a capped
    // or abandoned body is not extended.
    if (!tooLarge && !stalled && !expired && !cancelled) body += reply->readAll();

    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // 0 when no HTTP response arrived, as with a refused connection or an abort before the
    // headers.
    const int status = statusAttr.isValid() ? statusAttr.toInt() : 0;
    const QNetworkReply::NetworkError error = reply->error();

    // The order of these checks decides the result. For example, a 404 whose body went over the
    // cap is reported as Http 404, not as too large, because the status is tested before tooLarge.
    if (cancelled) return fail(FetchResult::Failure::Other, QStringLiteral("transferência interrompida"));
    if (stalled || expired) {
        // A timeout before encrypted or metadata counts as an unreachable server, like a refused
        // connection. After that it is a stalled transfer.
        if (!connected) return fail(FetchResult::Failure::Connection, QString());
        return fail(FetchResult::Failure::Other, QStringLiteral("tempo esgotado na transferência"));
    }
    if (isConnectionFailure(error)) return fail(FetchResult::Failure::Connection, QString());
    if (error == QNetworkReply::InsecureRedirectError || error == QNetworkReply::TooManyRedirectsError)
        return fail(FetchResult::Failure::Other, otherFailureText(*reply, sslErrors));
    // A status of 0 falls through to the error checks. Any other status outside 200..299,
    // including a 304 or an unfollowed 3xx, is an Http failure carrying its phrase.
    if (status != 0 && (status < 200 || status > 299)) {
        QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
        if (reason.isEmpty()) reason = standardReasonPhrase(status);
        return fail(FetchResult::Failure::Http, reason, status);
    }
    if (tooLarge)
        return fail(FetchResult::Failure::Other,
                    QStringLiteral("arquivo maior que o limite de %1 bytes").arg(settings.maxBytes));
    // The errors left here, SslHandshakeFailedError among them, get their text from
    // otherFailureText together with the collected SSL errors.
    if (error != QNetworkReply::NoError)
        return fail(FetchResult::Failure::Other, otherFailureText(*reply, sslErrors));
    // An empty 2xx body is a failure, so a successful result always carries at least one byte.
    if (body.isEmpty()) return fail(FetchResult::Failure::Other, QStringLiteral("arquivo recebido vazio"));

    FetchResult ok;
    ok.httpStatus = status;
    ok.body = std::move(body);
    return ok;
}

} // namespace TemplatesUpdate
