#pragma once
// Whole files read and written by the tests, one way everywhere.
#include <QByteArray>
#include <QString>

namespace testfiles {

// The bytes of a file; empty when it cannot be read (a missing file included).
QByteArray readAll(const QString &path);

// The bytes of a file, or "<missing>" when it cannot be read, so an expectation tells a
// missing file from an empty one.
QByteArray contentOrMissing(const QString &path);

// Writes the bytes as the whole file, created or truncated; a failure fails the test.
void writeAll(const QString &path, const QByteArray &bytes);

} // namespace testfiles
