#pragma once
// What the search index and its queries agree on: how text is folded (full-width
// and half-width forms alike, Latin letters without case) and cut into the tokens
// the full-text table holds. Chinese has no spaces between words, so every
// ideograph is a token and so is every pair of neighbouring ideographs: one- and
// two-character words are then found by one token, longer ones by the AND of their
// pairs, checked against the text itself.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace qelvio::store {

namespace searchtext {

// Text folded for matching, with where each folded unit came from in the original.
struct FoldedText
{
    QString text;
    // For each UTF-16 unit of `text`: the original range [start, end) it was made from.
    std::vector<std::pair<int, int>> origin;
};

// Each character on its own through NFKC and case folding (so that positions stay
// those of the original text); ideographs and ASCII on a fast path.
FoldedText fold(const QString &text);

// Beginnings of a word of letters or digits that are tokens of their own.
constexpr int LongestWordPrefix = 12;

// The tokens of a folded text, separated by single spaces, as the full-text table
// stores them: each ideograph, each pair of neighbouring ideographs, each run of
// other letters and digits and its beginnings up to LongestWordPrefix.
QString indexTokens(const QString &foldedText);

struct Query
{
    // The folded words, each of which must occur in a note.
    QStringList words;
    // The full-text expression that finds every note holding them all (and maybe more);
    // empty when the query has nothing to look for.
    QString match;
    // Whether a note the expression finds must still be checked against its text:
    // longer words are looked up by their pairs, which may occur apart.
    bool needsCheck = false;
};
Query parseQuery(const QString &query);

// Whether every word of the query occurs in the text: findWords without the ranges,
// quicker for the words and texts of everyday Chinese.
bool containsWords(const QString &text, const QStringList &words);

// Where each word of the query first occurs in the original text, as [start, end)
// ranges; empty when some word does not occur.
std::vector<std::pair<int, int>> findWords(const QString &text, const QStringList &words);

// A note's text as the index stores it for checking words and showing them: its
// UTF-8 deflated (raw, without header or checksum) when that saves space; empty when
// the text is kept as it is.
QByteArray deflated(const QByteArray &utf8);
// The UTF-8 back; nothing when the bytes are no whole deflated stream.
std::optional<QByteArray> inflated(const QByteArray &bytes);

} // namespace searchtext

} // namespace qelvio::store
