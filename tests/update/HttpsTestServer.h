#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslServer>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

// HTTPS server on 127.0.0.1 that answers GET /uc?export=download&id=<id> from canned
// responses, with the fixture CA and server certificate.
class HttpsTestServer : public QObject
{
public:
    // One canned answer.
    struct Response {
        int status = 200; // 0: never answer
        QByteArray reason = "OK";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool sendLength = true;     // false: the body ends when the connection closes
        qint64 declaredLength = -1; // >= 0: the Content-Length sent, whatever the body's size
    };

    explicit HttpsTestServer(QObject *parent = nullptr);

    // Starts listening on a free port of 127.0.0.1.
    bool start();
    QString baseUrl() const; // https://127.0.0.1:<port>
    quint16 port() const;

    // Responses for an id, served in turn; the last one is repeated. Unknown ids get 404.
    void setResponses(const QString &id, const QList<Response> &responses);
    void setResponse(const QString &id, const Response &response) { setResponses(id, {response}); }
    static Response ok(const QByteArray &body);
    static Response redirect(const QString &location);

    QStringList requestedIds() const { return m_requestedIds; }
    QList<QByteArray> requestTargets() const { return m_targets; }

    static QSslCertificate caCertificate();

private:
    void onConnection();
    void answer(QSslSocket *socket, const QByteArray &requestHead);

    QSslServer m_server;
    QHash<QString, QList<Response>> m_responses;
    QStringList m_requestedIds;
    QList<QByteArray> m_targets;
};

// A port of 127.0.0.1 that refuses connections while this object lives: bound but never
// listening, so no other process (a test running beside this one) can take it meanwhile.
class RefusingPort
{
public:
    RefusingPort() { m_socket.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress); }
    quint16 port() const { return m_socket.localPort(); }

private:
    QTcpSocket m_socket;
};
