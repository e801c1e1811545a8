#include "SingleInstance.h"

#include "DataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace {
QString runtimeFolder()
{
    // $XDG_RUNTIME_DIR is private to the user (mode 0700); Qt falls back to a private
    // folder of its own when the variable is not set.
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder;
}
} // namespace

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent), m_dataFolder(QDir::cleanPath(dataFolder))
{
    const QByteArray hash =
        QCryptographicHash::hash(m_dataFolder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    m_serverName = runtimeFolder() + QStringLiteral("/Qelvio1024R561-") + QString::fromLatin1(hash);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::signalRunningCopy()
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName, QIODevice::WriteOnly);
    if (!socket.waitForConnected(500))
        return false;
    socket.write(Notification);
    socket.waitForBytesWritten(500);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::claim()
{
    qelvio::makePrivateFolder(m_dataFolder);
    m_lock = std::make_unique<QLockFile>(m_dataFolder + QStringLiteral("/.qelvio.lock"));
    // A lock whose process no longer runs is stale at once; a live holder never is.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        // Another copy is starting right now: give it a moment to listen, then signal it.
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (signalRunningCopy())
                break;
            QThread::msleep(100);
        }
        m_lock.reset();
        return false;
    }
    // Private like every file of the data folder (it names this host and process).
    QFile::setPermissions(m_dataFolder + QStringLiteral("/.qelvio.lock"),
                          QFile::ReadOwner | QFile::WriteOwner);
    // We hold the lock, so any socket file left behind belongs to a dead copy.
    QLocalServer::removeServer(m_serverName);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->listen(m_serverName);
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(Notification))
                    emit notified();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}
