/*
 * Lets one instance per user and folder own a local socket. iniciar first tries to connect: when
 * that works, it sends "raise" and reports that this start should end. Otherwise it removes any
 * leftover socket and listens, and the server emits restaurar for each read chunk containing
 * "raise". A lock file in the temporary folder serialises this connect-or-listen sequence between
 * simultaneous starts.
 */
#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::nomeServidor(const QString &pasta)
{
    // A folder that does not exist has no canonical path. The cleaned absolute path is used
    // instead, so one folder spelled two ways still yields one name.
    QString canonica = QFileInfo(pasta).canonicalFilePath();
    if (canonica.isEmpty()) canonica = QDir::cleanPath(QFileInfo(pasta).absoluteFilePath());
    const QByteArray hash = QCryptographicHash::hash(canonica.toUtf8(), QCryptographicHash::Sha1).toHex();
    QString usuario = qEnvironmentVariable("USER");
    if (usuario.isEmpty()) usuario = qEnvironmentVariable("LOGNAME");
    // Names a socket file: keep it to harmless characters.
    for (QChar &c : usuario)
        if (!c.isLetterOrNumber() && c != u'_' && c != u'-') c = u'_';
    return QStringLiteral("tavix-") + usuario + u'-' + QString::fromLatin1(hash.left(16));
}

bool SingleInstance::iniciar(const QString &pasta)
{
    const QString nome = nomeServidor(pasta);
    // Two starts at once must not both become the server.
    QLockFile trava(QDir(QDir::tempPath()).filePath(nome + QStringLiteral(".lock")));
    // A lock older than 10 seconds counts as abandoned. The start waits up to 3 seconds and
    // carries on even without the lock.
    trava.setStaleLockTime(10000);
    const bool travado = trava.tryLock(3000);

    {
        QLocalSocket socket;
        socket.connectToServer(nome);
        if (socket.waitForConnected(500)) {
            socket.write("raise\n");
            socket.waitForBytesWritten(500);
            socket.disconnectFromServer();
            return false;
        }
    }

    // A crashed instance leaves its socket behind.
    QLocalServer::removeServer(nome);
    auto *servidor = new QLocalServer(this);
    // Only the same user can connect to the socket.
    servidor->setSocketOptions(QLocalServer::UserAccessOption);
    if (!servidor->listen(nome)) {
        delete servidor;
        if (travado) trava.unlock();
        return true;
    }
    m_servidor = servidor;
    connect(m_servidor, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *conexao = m_servidor->nextPendingConnection()) {
            connect(conexao, &QLocalSocket::disconnected, conexao, &QObject::deleteLater);
            connect(conexao, &QLocalSocket::readyRead, this, [this, conexao] {
                if (conexao->readAll().contains("raise")) Q_EMIT restaurar();
            });
        }
    });
    if (travado) trava.unlock();
    return true;
}
