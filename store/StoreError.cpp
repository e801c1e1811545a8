/*
 * Carries SQLite's messages as a std::runtime_error and maps the engine's known English phrases to
 * Chinese sentences for the user, replacing either the whole message or only the engine's part
 * inside a message the store composed.
 */
#include "store/StoreError.h"

#include <QRegularExpression>
#include <QtDebug>
#include <algorithm>
#include <utility>

namespace qelvio::store {

StoreError::StoreError(const QString &text) : std::runtime_error(text.toStdString()) {}

QString StoreError::text() const
{
    return QString::fromUtf8(what());
}

QString explainInChinese(const QString &reason)
{
    static const std::pair<const char *, const char *> meanings[] = {
        {"file is not a database", "这个文件不是记事数据库，或者文件头已损坏。"},
        {"malformed", "数据库文件已损坏。"},
        {"corrupt", "数据库文件已损坏。"},
        {"no such table", "文件里缺少记事表：它不是本程序的记事数据库，或者已损坏。"},
        {"no such column", "文件里的记事表不完整：它不是本程序的记事数据库，或者已损坏。"},
        {"database is locked", "数据库正被另一个程序占用。"},
        {"readonly", "文件是只读的，记事无法保存。"},
        {"disk I/O error", "读写磁盘时出错。"},
        {"database or disk is full", "磁盘已满。"},
        {"unable to open database file", "无法打开这个文件。"},
    };
    // The first phrase found wins, so the order of the table decides between phrases that could
    // both occur.
    for (const auto &[english, chinese] : meanings) {
        const qsizetype at = reason.indexOf(QLatin1String(english), 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        qWarning("Note database refused: %s", qPrintable(reason));
        const QString meaning = QString::fromUtf8(chinese);
        // Inside a sentence of ours ("……未能备份（…）") only the engine's words are
        // replaced; an engine's message alone is replaced whole.
        const bool ours =
            std::any_of(reason.cbegin(), reason.cend(), [](QChar c) { return c.unicode() >= 0x3000; });
        if (!ours)
            return meaning;
        // The engine's part ends at the first closing parenthesis, full-width or ASCII, after the
        // match; the text before the match and from that parenthesis on is kept.
        qsizetype end = reason.indexOf(QRegularExpression(QStringLiteral("[）)]")), at);
        if (end < 0)
            end = reason.size();
        QString shortMeaning = meaning;
        shortMeaning.chop(1); // its full stop
        return reason.left(at) + shortMeaning + reason.mid(end);
    }
    return reason;
}

} // namespace qelvio::store
