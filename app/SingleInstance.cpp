#include "app/SingleInstance.h"

#include "support/DataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

namespace qelvio::app {

using namespace qelvio::support;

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

SingleInstance::Outcome SingleInstance::signalRunningCopy()
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName, QIODevice::ReadWrite);
    if (!socket.waitForConnected(500))
        return Outcome::NoOtherCopy;
    socket.write(m_quiet ? QuietNotification : Notification);
    socket.waitForBytesWritten(500);
    // A stopped copy's socket still accepts the connection; only a copy that runs answers.
    QByteArray answer;
    QElapsedTimer waited;
    waited.start();
    while (!answer.contains(Answer) && waited.elapsed() < AnswerMilliseconds &&
           socket.state() == QLocalSocket::ConnectedState) {
        if (socket.waitForReadyRead(int(AnswerMilliseconds - waited.elapsed())))
            answer += socket.readAll();
    }
    answer += socket.readAll();
    socket.abort();
    return answer.contains(Answer) ? Outcome::OtherCopy : Outcome::NotAnswering;
}

SingleInstance::Outcome SingleInstance::claim()
{
    qelvio::support::makePrivateFolder(m_dataFolder);
    const QString lockFile = m_dataFolder + QStringLiteral("/.qelvio.lock");
    m_lock = std::make_unique<QLockFile>(lockFile);
    // A lock whose process no longer runs is stale at once; a live holder never is.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return listen();
    const QLockFile::LockError reason = m_lock->error();
    if (reason != QLockFile::LockFailedError) {
        m_lock.reset();
        // Not another copy: a folder that cannot be written, a full disk.
        const QFileInfo folder(m_dataFolder);
        const QString cause = !folder.isDir()        ? QStringLiteral("文件夹不存在或无法创建")
                              : !folder.isWritable() ? QStringLiteral("文件夹是只读的")
                              : reason == QLockFile::PermissionError ? QStringLiteral("没有写入权限")
                                                                     : QStringLiteral("磁盘可能已满");
        m_error = QStringLiteral("无法在数据文件夹“%1”中创建锁文件（%2），Qelvio 无法启动。")
                      .arg(QDir::toNativeSeparators(m_dataFolder), cause);
        return Outcome::Failed;
    }
    // Another copy is starting right now: give it a moment to listen, then signal it.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const Outcome outcome = signalRunningCopy();
        if (outcome != Outcome::NoOtherCopy) {
            m_lock.reset();
            return outcome;
        }
        QThread::msleep(100);
    }
    // Nobody here answers. A lock taken on another computer (a folder on a USB stick, a
    // shared home) cannot be checked from here and never goes stale by itself.
    qint64 pid = 0;
    QString host;
    QString application;
    if (m_lock->getLockInfo(&pid, &host, &application) && !host.isEmpty() &&
        host != QSysInfo::machineHostName()) {
        m_otherHost = host;
        m_lockedSince = QFileInfo(lockFile).lastModified();
        return Outcome::OtherComputer;
    }
    m_lock.reset();
    return Outcome::NotAnswering;
}

SingleInstance::Outcome SingleInstance::takeOver()
{
    if (!m_lock || !m_lock->removeStaleLockFile() || !m_lock->tryLock(0)) {
        m_lock.reset();
        m_error = QStringLiteral("无法接管数据文件夹“%1”的锁文件，Qelvio 无法启动。")
                      .arg(QDir::toNativeSeparators(m_dataFolder));
        return Outcome::Failed;
    }
    return listen();
}

SingleInstance::Outcome SingleInstance::listen()
{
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
                const QByteArray request = socket->readAll();
                const bool show = request.contains(Notification);
                if (!show && !request.contains(QuietNotification))
                    return;
                socket->write(Answer);
                socket->flush();
                if (show)
                    emit notified();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return Outcome::Claimed;
}

} // namespace qelvio::app
