// The lock file DB3/loginstr.db: three lines (password, password again, switch "-1" or
// "0"), or the no-password marker twice and "0". A password is stored as a salted
// Argon2id hash; a first line written by an older version holds the password itself and
// is still compared as text, so existing files keep working. Nothing here logs or
// reports a password.
#pragma once

#include <QString>
#include <optional>

namespace qelvio::lock {

namespace loginfile {

// The first two lines of the no-password form.
inline const QString NoPasswordMarker = QStringLiteral("ZKTQM4803176");

// What the lock screen and the password dialog need from the file.
struct LockState
{
    QString passwordLine;              // first line: hash, old clear text or the marker
    std::optional<QString> switchLine; // third line; missing in a damaged file
    int lineCount = 0;

    bool hasPassword() const;
    // Only the exact text "-1" switches the start-up password on.
    bool switchOn() const;
};

// Reads the file. Nothing (and *error naming the file) when it cannot be read or has
// no line at all.
std::optional<LockState> readLockState(const QString &path, QString *error = nullptr);

// Whether the notebook opens behind the lock screen: the switch on line 3, where only
// the exact text "-1" locks (no trimming, no other spelling of "true"). Nothing (and a
// message naming the file) when the file cannot be read or has fewer than three lines.
std::optional<bool> readLockSwitch(const QString &path, QString *error = nullptr);

// Writes the password's hash on lines 1 and 2 and "-1", whole and atomically. On failure
// the old file is untouched and *error says why (it never contains the password).
bool writePassword(const QString &path, const QString &password, QString *error = nullptr);

// Writes the no-password form: the marker twice and "0".
bool writeNoPassword(const QString &path, QString *error = nullptr);

// Whether the typed text is the password a stored line stands for. A hash is verified
// against the UTF-8 bytes of the exact text; any other line is compared as text. Both
// are exact: spaces and letter case count.
bool checkPassword(const QString &storedLine, const QString &typed);

// A salted Argon2id hash of the exact text (interactive limits), or nothing when the
// hashing library fails (out of memory).
std::optional<QString> hashPassword(const QString &password);

// True for a line in the exact shape the hashing library writes:
// $argon2id$v=N$m=N,t=N,p=N$<salt>$<hash>, salt and hash in unpadded base64. Anything
// else, even when it starts with "$argon2id$", is an old clear-text password.
bool isPasswordHash(const QString &line);

} // namespace loginfile

} // namespace qelvio::lock
