#include "lock/LoginFile.h"

#include "support/TextFile.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <sodium.h>

namespace qelvio::lock {

namespace loginfile {
namespace {

const QString SwitchOn = QStringLiteral("-1");
const QString SwitchOff = QStringLiteral("0");

bool sodiumReady()
{
    // sodium_init is safe to call more than once, but once is enough; the static makes
    // the first caller do it.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The typed text as UTF-8 in a buffer we wipe when done, so the password does not
// linger in freed memory longer than needed.
class SecretBytes
{
  public:
    explicit SecretBytes(const QString &text) : m_bytes(text.toUtf8()) {}
    ~SecretBytes() { sodium_memzero(m_bytes.data(), size_t(m_bytes.size())); }
    SecretBytes(const SecretBytes &) = delete;
    SecretBytes &operator=(const SecretBytes &) = delete;

    const char *data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

  private:
    QByteArray m_bytes;
};

bool writeLines(const QString &path, const QString &first, const QString &second, const QString &switchLine,
                QString *error)
{
    return qelvio::support::writeTextLines(path, {first, second, switchLine}, error);
}

} // namespace

bool LockState::hasPassword() const
{
    return passwordLine != NoPasswordMarker;
}

bool LockState::switchOn() const
{
    return switchLine && *switchLine == SwitchOn;
}

std::optional<LockState> readLockState(const QString &path, QString *error)
{
    const std::optional<QStringList> lines = qelvio::support::readTextLines(path, error);
    if (!lines)
        return std::nullopt;
    if (lines->isEmpty()) {
        if (error)
            *error = qelvio::support::cannotOpenFileMessage(path, QStringLiteral("文件是空的。"));
        return std::nullopt;
    }
    LockState state;
    state.passwordLine = lines->at(0);
    if (lines->size() > 2)
        state.switchLine = lines->at(2);
    state.lineCount = int(lines->size());
    return state;
}

std::optional<bool> readLockSwitch(const QString &path, QString *error)
{
    const std::optional<LockState> state = readLockState(path, error);
    if (!state)
        return std::nullopt;
    if (!state->switchLine) {
        if (error)
            *error = qelvio::support::cannotOpenFileMessage(
                path, QStringLiteral("文件只有 %1 行，缺少第 3 行的启动密码开关。").arg(state->lineCount));
        return std::nullopt;
    }
    return state->switchOn();
}

namespace {

const QRegularExpression &hashShape()
{
    // The full shape, not just the prefix: an old clear-text password that merely
    // starts like a hash stays a clear-text password. The salt and hash lengths are
    // the shortest the Argon2 encoding allows, so hashes made with other parameters
    // are still recognised.
    static const QRegularExpression shape(QStringLiteral("\\A\\$argon2id\\$v=[0-9]{1,10}"
                                                         "\\$m=([0-9]{1,10}),t=([0-9]{1,10}),p=[0-9]{1,10}"
                                                         "\\$[A-Za-z0-9+/]{11,}\\$[A-Za-z0-9+/]{16,}\\z"));
    return shape;
}

// Verifying costs what the hash's own parameters say. A damaged or planted line must
// not make the lock screen allocate gigabytes or hang for hours, so parameters beyond
// the library's strongest preset are refused without trying.
bool costWithinLimits(const QRegularExpressionMatch &match)
{
    const qulonglong memoryKiB = match.captured(1).toULongLong();
    const qulonglong passes = match.captured(2).toULongLong();
    return memoryKiB <= crypto_pwhash_MEMLIMIT_SENSITIVE / 1024 && passes <= crypto_pwhash_OPSLIMIT_SENSITIVE;
}

} // namespace

bool isPasswordHash(const QString &line)
{
    return line.size() < qsizetype(crypto_pwhash_STRBYTES) && hashShape().match(line).hasMatch();
}

std::optional<QString> hashPassword(const QString &password)
{
    if (!sodiumReady())
        return std::nullopt;
    const SecretBytes bytes(password);
    char hash[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(hash, bytes.data(), bytes.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    return QString::fromLatin1(hash);
}

bool checkPassword(const QString &storedLine, const QString &typed)
{
    if (!isPasswordHash(storedLine))
        return storedLine == typed;
    if (!costWithinLimits(hashShape().match(storedLine)) || !sodiumReady())
        return false;
    char hash[crypto_pwhash_STRBYTES] = {};
    const QByteArray stored = storedLine.toLatin1();
    std::copy(stored.cbegin(), stored.cend(), hash); // shorter than the buffer: checked above
    const SecretBytes bytes(typed);
    return crypto_pwhash_str_verify(hash, bytes.data(), bytes.size()) == 0;
}

bool writePassword(const QString &path, const QString &password, QString *error)
{
    const std::optional<QString> hash = hashPassword(password);
    if (!hash) {
        if (error)
            *error = QStringLiteral("无法生成密码的校验值（内存不足），登录密码未保存。");
        return false;
    }
    // One hash on both lines: the second line stands for the repeated entry, which
    // equals the first by the time we get here.
    return writeLines(path, *hash, *hash, SwitchOn, error);
}

bool writeNoPassword(const QString &path, QString *error)
{
    return writeLines(path, NoPasswordMarker, NoPasswordMarker, SwitchOff, error);
}

} // namespace loginfile

} // namespace qelvio::lock
