#include "HttpsTestServer.h"

#include <QFile>
#include <QSslKey>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

namespace
{
// QFINDTESTDATA finds the file under the test's data folder. A file that cannot be opened yields
// an empty array, so a missing fixture gives a null certificate or key rather than an error here.
QByteArray readFixture(const QString &name)
{
    QFile file(QFINDTESTDATA(QStringLiteral("data/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

HttpsTestServer::HttpsTestServer(QObject *parent) : QObject(parent)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(readFixture(QStringLiteral("server.pem"))));
    config.setPrivateKey(QSslKey(readFixture(QStringLiteral("server-key.pem")), QSsl::Rsa));
    // Sets only how the server checks the peer. The server's own certificate is still presented to
    // clients, and they must trust it through caCertificate().
    config.setPeerVerifyMode(QSslSocket::VerifyNone); // clients bring no certificate
    m_server.setSslConfiguration(config);
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, &HttpsTestServer::onConnection);
}

// Clients add this CA to their trusted roots so the fixture server certificate verifies. It is
// static so that options can be built before any server exists.
QSslCertificate HttpsTestServer::caCertificate()
{
    return QSslCertificate(readFixture(QStringLiteral("ca.pem")));
}

bool HttpsTestServer::start()
{
    // No port is passed, so the system picks a free one. port() and baseUrl() read it only after
    // this has succeeded.
    return m_server.listen(QHostAddress::LocalHost);
}

quint16 HttpsTestServer::port() const
{
    return m_server.serverPort();
}

QString HttpsTestServer::baseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(port());
}

void HttpsTestServer::setResponses(const QString &id, const QList<Response> &responses)
{
    m_responses.insert(id, responses);
}

HttpsTestServer::Response HttpsTestServer::ok(const QByteArray &body)
{
    Response r;
    r.body = body;
    return r;
}

HttpsTestServer::Response HttpsTestServer::redirect(const QString &location)
{
    Response r;
    r.status = 302;
    r.reason = "Found";
    r.headers.append({"Location", location.toUtf8()});
    return r;
}

void HttpsTestServer::onConnection()
{
    // One signal can stand for several queued connections, so the loop takes them until none is
    // left.
    while (QTcpSocket *tcp = m_server.nextPendingConnection()) {
        // QSslServer hands out QSslSocket objects, so the downcast matches what
        // nextPendingConnection returns here.
        auto *socket = static_cast<QSslSocket *>(tcp);
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        // The buffer lives on the heap because the lambda below is copied into the connection. It
        // is freed when the socket is destroyed, which follows deleteLater after a disconnect.
        auto *buffer = new QByteArray;
        connect(socket, &QObject::destroyed, socket, [buffer] { delete buffer; });
        const auto onRead = [this, socket, buffer] {
            buffer->append(socket->readAll());
            // Only the request head is used; any body is ignored. Clearing the buffer after a
            // complete head makes later bytes on the same socket start a new request.
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0) return;
            const QByteArray head = buffer->left(end);
            buffer->clear();
            answer(socket, head);
        };
        connect(socket, &QIODevice::readyRead, socket, onRead);
        // Bytes that arrived before readyRead was connected would raise no new signal, so they are
        // read once here.
        if (socket->bytesAvailable() > 0) onRead();
    }
}

void HttpsTestServer::answer(QSslSocket *socket, const QByteArray &requestHead)
{
    // For "GET /uc?export=download&id=idx%201 HTTP/1.1", field 1 is the target. value(1) gives an
    // empty target when the line has no space.
    const QList<QByteArray> requestLine = requestHead.left(requestHead.indexOf("\r\n")).split(' ');
    const QByteArray target = requestLine.value(1);
    m_targets.append(target);
    const QUrl url = QUrl::fromEncoded(target);
    const QUrlQuery query(url);
    // The id is fully decoded, so "idx%201" becomes "idx 1", which is the key tests pass to
    // setResponses.
    const QString id = query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    m_requestedIds.append(id);

    Response response;
    // A 404 goes to a wrong path, to an export value other than "download", and to an id with no
    // queued responses.
    if (url.path() != QLatin1String("/uc") ||
        query.queryItemValue(QStringLiteral("export")) != QLatin1String("download") ||
        !m_responses.contains(id)) {
        response.status = 404;
        response.reason = "Not Found";
        response.body = "not found";
    } else {
        QList<Response> &queue = m_responses[id];
        // The front is taken only while more than one response remains. For a queue {500, ok}, the
        // first request gets the 500, and the second and every later one get ok.
        response = queue.size() > 1 ? queue.takeFirst() : queue.first();
    }

    // A status of 0 writes nothing and leaves the socket open, which the tests use to simulate a
    // stalled server.
    if (response.status == 0) return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason + "\r\n";
    for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    // declaredLength, when set, replaces the real body size. With sendLength false the header is
    // left out, and the client can only find the end of the body by the close.
    if (response.sendLength)
        out += "Content-Length: " +
               QByteArray::number(response.declaredLength >= 0 ? response.declaredLength
                                                               : response.body.size()) +
               "\r\n";
    out += "Connection: close\r\n\r\n" + response.body;
    socket->write(out);
    // The disconnect waits for the written bytes to be flushed before the socket closes.
    socket->disconnectFromHost();
}
