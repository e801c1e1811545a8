// The lock file's format: what is written for a password and for none, how stored lines
// are recognised, and that checking stays exact.
#include "lock/LoginFile.h"
#include "tests/helpers/TestFiles.h"
#include "tests/lock/LockTestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace qelvio::lock;

namespace {

// Splits the file's bytes into lines and expects each line, the last one included, to end in CR
// LF. For "a\r\nb\r\n", splitting on '\n' gives "a\r", "b\r" and "", so the empty piece is dropped
// and each '\r' is chopped, leaving {"a", "b"}. EXPECT rather than ASSERT reports a bad ending but
// still hands the lines back.
QList<QByteArray> crlfLines(const QByteArray &bytes)
{
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QList<QByteArray> lines = bytes.split('\n');
    // Drops the empty piece that follows the final '\n'.
    lines.removeLast();
    for (QByteArray &line : lines) {
        EXPECT_TRUE(line.endsWith('\r'));
        line.chop(1);
    }
    return lines;
}

} // namespace

// The password has spaces at both ends and inside, plus non-Latin characters, so this test shows
// that the text is hashed exactly as typed, without trimming, and that no UTF-8 piece of it
// appears in the file.
TEST(LoginFile, WritingAPasswordStoresAVerifiableHashOnBothLinesAndSwitchesOn)
{
    ScratchLockFile file;
    const QString password = QStringLiteral(" Geheim 密码 ");
    ASSERT_TRUE(loginfile::writePassword(file.path(), password));

    const QByteArray bytes = testfiles::readAll(file.path());
    EXPECT_FALSE(bytes.contains(password.toUtf8()));
    EXPECT_FALSE(bytes.contains("Geheim"));
    const QList<QByteArray> lines = crlfLines(bytes);
    // Two hash lines and then the switch line, which is "-1" once a password is set.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2], "-1");
    for (int i = 0; i < 2; ++i) {
        const QString line = QString::fromLatin1(lines[i]);
        EXPECT_TRUE(line.startsWith(QStringLiteral("$argon2id$"))) << i;
        EXPECT_TRUE(loginfile::isPasswordHash(line)) << i;
        EXPECT_TRUE(loginfile::checkPassword(line, password)) << i;
        // The trimmed text must fail, so the outer spaces are part of what was hashed.
        EXPECT_FALSE(loginfile::checkPassword(line, password.trimmed())) << i;
    }

    // Reading back through readLockState must agree with what writePassword wrote: a password is
    // present and the "-1" line turns the switch on.
    const std::optional<loginfile::LockState> state = loginfile::readLockState(file.path());
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->hasPassword());
    EXPECT_TRUE(state->switchOn());
}

// Two hashes of the same text differ, so stored hashes can't be compared with each other or with a
// fresh hash; only checkPassword can match a typed password.
TEST(LoginFile, HashesOfTheSamePasswordAreSalted)
{
    const std::optional<QString> first = loginfile::hashPassword(QStringLiteral("same"));
    const std::optional<QString> second = loginfile::hashPassword(QStringLiteral("same"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
}

// Writing no password over an existing password replaces the whole file, byte for byte, with the
// marker on two lines and "0", each line ended by CR LF.
TEST(LoginFile, NoPasswordIsTheMarkerTwiceAndZero)
{
    ScratchLockFile file;
    ASSERT_TRUE(loginfile::writePassword(file.path(), QStringLiteral("x")));
    ASSERT_TRUE(loginfile::writeNoPassword(file.path()));
    EXPECT_EQ(testfiles::readAll(file.path()), QByteArray("ZKTQM4803176\r\nZKTQM4803176\r\n0\r\n"));

    const std::optional<loginfile::LockState> state = loginfile::readLockState(file.path());
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->hasPassword());
    EXPECT_FALSE(state->switchOn());
}

// isPasswordHash accepts only the complete encoded shape. The table covers a bare prefix, a prefix
// followed by free text, fields that are too short, spaces on either side, another argon2 variant,
// a stray character in a parameter, an overlong tail, the no-password marker, plain text and an
// empty line.
TEST(LoginFile, OnlyLinesInTheExactHashShapeCountAsHashes)
{
    const QString real = *loginfile::hashPassword(QStringLiteral("pw"));
    struct Case
    {
        QString line;
        bool isHash;
    } cases[] = {
        {real, true},
        {QStringLiteral("$argon2id$"), false},
        {QStringLiteral("$argon2id$my old password"), false},
        {QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$short$short"), false},
        {real + QLatin1Char(' '), false},
        {QLatin1Char(' ') + real, false},
        {QString(real).replace(QStringLiteral("$argon2id$"), QStringLiteral("$argon2i$")), false},
        {QString(real).replace(QStringLiteral("m=65536"), QStringLiteral("m=65536x")), false},
        {real + QString(40, QLatin1Char('A')), false}, // longer than any hash the library writes
        {QStringLiteral("ZKTQM4803176"), false},
        {QStringLiteral("secret"), false},
        {QString(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(loginfile::isPasswordHash(c.line), c.isHash) << c.line.toStdString();
}

// A stored line is either a hash or older clear text, and both are checked by exact match: no
// trimming and no case folding, and an empty entry never opens.
TEST(LoginFile, CheckingIsExactForHashesAndForOldClearText)
{
    const QString password = QStringLiteral(" Pass Word ");
    // stored[1] is the clear text itself, as an older file would hold it, so the same cases also
    // run against the text comparison.
    const QString stored[] = {*loginfile::hashPassword(password), password};
    struct Case
    {
        QString typed;
        bool accepted;
    } cases[] = {
        {QStringLiteral(" Pass Word "), true},
        {QStringLiteral("Pass Word"), false},
        {QStringLiteral(" Pass Word"), false},
        {QStringLiteral("Pass Word "), false},
        {QStringLiteral(" pass word "), false},
        {QStringLiteral(" PASS WORD "), false},
        {QString(), false},
    };
    for (const QString &line : stored) {
        for (const Case &c : cases)
            EXPECT_EQ(loginfile::checkPassword(line, c.typed), c.accepted)
                << "stored hash: " << loginfile::isPasswordHash(line) << " typed '" << c.typed.toStdString()
                << "'";
    }
}

// This line starts like a hash but fails isPasswordHash, so it is compared as plain text: the
// whole line opens, and a part of it does not.
TEST(LoginFile, AnOldClearTextPasswordThatLooksLikeAHashPrefixIsComparedAsText)
{
    const QString old = QStringLiteral("$argon2id$v=19$hello");
    EXPECT_TRUE(loginfile::checkPassword(old, old));
    EXPECT_FALSE(loginfile::checkPassword(old, QStringLiteral("hello")));
}

TEST(LoginFile, AHashAskingForExcessiveWorkIsRefusedWithoutVerifying)
{
    // Parameters beyond the library's strongest preset would take gigabytes or hours;
    // such a line still is a hash, so typing it does not open either.
    const QString real = *loginfile::hashPassword(QStringLiteral("pw"));
    // The replacements below need the library's ",t=2," to be present; without this assert, a
    // changed default would leave the line unchanged and the test would prove nothing.
    ASSERT_TRUE(real.contains(QStringLiteral(",t=2,")));
    // One line raises the time cost to 4000000000 and the other raises the memory cost to the same
    // number; the regex replaces whatever m= value the library wrote.
    const QString excessive[] = {
        QString(real).replace(QStringLiteral(",t=2,"), QStringLiteral(",t=4000000000,")),
        QString(real).replace(QRegularExpression(QStringLiteral("m=[0-9]+")), QStringLiteral("m=4000000000")),
    };
    for (const QString &line : excessive) {
        // The line still has the shape of a hash, so the clear-text path is not taken.
        EXPECT_TRUE(loginfile::isPasswordHash(line)) << line.toStdString();
        EXPECT_FALSE(loginfile::checkPassword(line, QStringLiteral("pw"))) << line.toStdString();
        // Even typing the stored line itself does not open, so a refused hash is never compared as
        // text.
        EXPECT_FALSE(loginfile::checkPassword(line, line)) << line.toStdString();
    }
}

// readLockState accepts CR LF, LF or CR line ends and a missing final end. The switch is on only
// for exactly "-1". A file with no third line still reads, but switchLine is left empty, and an
// empty file can't be read at all.
TEST(LoginFile, ReadingAcceptsAnyLineEndAndReportsWhatItCannotRead)
{
    ScratchLockFile file;
    struct Case
    {
        QByteArray bytes;
        bool readable;
        QString passwordLine;
        bool switchOn;
        bool hasSwitchLine;
    } cases[] = {
        {"secret\r\nsecret\r\n-1\r\n", true, QStringLiteral("secret"), true, true},
        {"secret\nsecret\n-1", true, QStringLiteral("secret"), true, true},
        {"secret\rsecret\r-1\r", true, QStringLiteral("secret"), true, true},
        {"ZKTQM4803176\r\nZKTQM4803176\r\n-1\r\n", true, QStringLiteral("ZKTQM4803176"), true, true},
        {"a\r\na\r\n -1\r\n", true, QStringLiteral("a"), false, true},
        {"a\r\na\r\n-1 \r\n", true, QStringLiteral("a"), false, true},
        {"a\r\na\r\nTrue\r\n", true, QStringLiteral("a"), false, true},
        {"a\r\na\r\n", true, QStringLiteral("a"), false, false},
        {"", false, {}, false, false},
    };
    for (const Case &c : cases) {
        // The same scratch file is truncated and rewritten for every case.
        QFile out(file.path());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        QString error;
        const std::optional<loginfile::LockState> state = loginfile::readLockState(file.path(), &error);
        ASSERT_EQ(state.has_value(), c.readable) << c.bytes.toStdString();
        if (!state) {
            // A failed read must give an error that names the lock file.
            EXPECT_TRUE(error.contains(QStringLiteral("loginstr.db"))) << error.toStdString();
            continue;
        }
        EXPECT_EQ(state->passwordLine, c.passwordLine);
        EXPECT_EQ(state->switchOn(), c.switchOn) << c.bytes.toStdString();
        EXPECT_EQ(state->switchLine.has_value(), c.hasSwitchLine) << c.bytes.toStdString();
    }

    // A missing file fails in the same way and names the file too.
    QFile::remove(file.path());
    QString error;
    EXPECT_FALSE(loginfile::readLockState(file.path(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("loginstr.db"))) << error.toStdString();
}

TEST(LoginFile, AFailedWriteLeavesTheOldFileAndSaysWhy)
{
    ScratchLockFile file;
    // Writes the old lines through the helper; this test only compares bytes, so it is not fixed
    // here which helper line ending is used.
    writeLines(file.path(), {QStringLiteral("old"), QStringLiteral("old"), QStringLiteral("-1")});
    const QByteArray before = testfiles::readAll(file.path());
    QString error;
    {
        // While failure is in scope, writing into the folder fails; both write calls must then
        // leave the old bytes in place.
        WriteFailure failure(file.folder());
        EXPECT_FALSE(loginfile::writePassword(file.path(), QStringLiteral("newSecret"), &error));
        // No error pointer is passed here, so only the false result is checked.
        EXPECT_FALSE(loginfile::writeNoPassword(file.path()));
    }
    EXPECT_EQ(testfiles::readAll(file.path()), before);
    EXPECT_TRUE(error.contains(QStringLiteral("loginstr.db"))) << error.toStdString();
    // The error text must not repeat the password that was being written.
    EXPECT_FALSE(error.contains(QStringLiteral("newSecret")));
}
