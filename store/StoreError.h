#pragma once
// The one exception the note store raises: any failure of the database (open,
// statement, commit) reaches the pages as a StoreError carrying the engine's
// message, and each page decides whether to report or swallow it.
#include <QString>
#include <stdexcept>

namespace qelvio::store {

struct StoreError : std::runtime_error
{
    using std::runtime_error::runtime_error;
    explicit StoreError(const QString &text);

    // The message as the user sees it; what() holds the same text in UTF-8.
    QString text() const;
};

// What a refusal means, in the user's words: SQLite's own texts are English and speak
// of pages and tables. The engine's text goes to the log only. A sentence of ours
// keeps its words around the replaced part; text without the engine's words is kept.
QString explainInChinese(const QString &reason);

} // namespace qelvio::store
