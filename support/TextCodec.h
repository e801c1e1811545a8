// Conversion between Qt's Unicode strings and the Chinese code pages used on disk.
// Files are written in GB18030: identical to code page 936 (GBK) for every character
// GBK has, and able to encode the rest, so nothing a user typed is ever dropped.
#pragma once

#include <QByteArray>
#include <QString>

namespace qelvio::support {

// Encodes as GB18030. Never loses a character.
QByteArray toGb18030(const QString &text);

// Decodes GB18030 (and therefore GBK / code page 936). Bytes that are not valid
// become U+FFFD; *ok, when given, tells whether the whole input was valid.
QString fromGb18030(const QByteArray &bytes, bool *ok = nullptr);

// The code page 936 (GBK) bytes of one character, or an empty array when GBK
// has no code for it. ASCII gives its own single byte.
QByteArray toCodePage936(char32_t codePoint);

} // namespace qelvio::support
