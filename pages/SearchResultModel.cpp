/*
 * Turns the store's search result into list rows. Each hit gets a place line built from its
 * address and a snippet of its text, kept both as HTML with the matches marked and as plain text.
 * setResult builds every row at once inside a model reset, and clear forgets the search so
 * summary() returns nothing again.
 */
#include "pages/SearchResultModel.h"

#include "pages/MonthGrid.h"

#include <algorithm>

namespace qelvio::pages {

using namespace qelvio::store;

namespace {

const char *const MonthNames[12] = {"一月份", "二月份", "三月份", "四月份", "五月份",   "六月份",
                                    "七月份", "八月份", "九月份", "十月份", "十一月份", "十二月份"};

// Characters of text shown before the first match, and in the whole line.
constexpr int LeadLength = 12;
constexpr int LineLength = 60;

QString monthTitle(const NoteAddress &address)
{
    return QStringLiteral("%1年%2月").arg(address.year).arg(address.month);
}

} // namespace

SearchResultModel::SearchResultModel(QObject *parent) : QAbstractListModel(parent) {}

QString SearchResultModel::placeOf(const NoteAddress &address)
{
    using K = NoteAddress::Kind;
    switch (address.kind) {
    case K::DeskNote: {
        MonthGrid grid;
        grid.setDisplayDate(QDate(address.year, address.month, 1));
        // number is a 1-based cell of the month grid, and a cell can fall in a neighbouring month,
        // so the cell date's own month is shown rather than address.month.
        const QDate day = grid.cellDate(address.number - 1);
        return QStringLiteral("%1 桌面月历 · %2月%3日")
            .arg(monthTitle(address))
            .arg(day.month())
            .arg(day.day());
    }
    case K::DayPlan:
        return QStringLiteral("%1 日安排 · %2月%3日")
            .arg(monthTitle(address))
            .arg(address.month)
            .arg(address.day);
    case K::YearNote:
        return QStringLiteral("%1年 年度记事 · %2")
            .arg(address.year)
            .arg(QString::fromUtf8(MonthNames[std::clamp(address.month, 1, 12) - 1]));
    case K::GeneralNote:
        return QStringLiteral("%1 一般记事 · 第%2行").arg(monthTitle(address)).arg(address.number);
    case K::CalendarNote:
        return QStringLiteral("日历 · 第%1行").arg(address.number);
    case K::MemoLine:
        return QStringLiteral("备忘录 第%1条").arg(address.number);
    case K::Anniversary:
        return QStringLiteral("纪念日与提醒");
    }
    // Reached only for a kind not handled above.
    return {};
}

SearchResultModel::Row SearchResultModel::rowOf(const SearchHit &hit)
{
    Row row{placeOf(hit.address), {}, {}};
    const QString &text = hit.text;
    const int first = hit.matches.empty() ? 0 : hit.matches.front().first;
    // Starts LeadLength characters before the first match: a match at 30 gives start 18 and, in a
    // text of 100 characters, end 78. A hit without matches starts at 0.
    int start = std::max(0, first - LeadLength);
    // Steps back onto the high surrogate so a character outside the basic plane is not split; the
    // end below moves one further for the same reason.
    if (start > 0 && text.at(start).isLowSurrogate())
        --start;
    int end = std::min(int(text.size()), start + LineLength);
    if (end < text.size() && text.at(end).isLowSurrogate())
        ++end;
    // Every match inside the line, in order, overlaps merged.
    std::vector<std::pair<int, int>> marks;
    for (const auto &[from, to] : hit.matches)
        if (from < end && to > start)
            marks.emplace_back(std::max(from, start), std::min(to, end));
    std::sort(marks.begin(), marks.end());
    // Line and paragraph separators become spaces so the snippet stays on one line.
    const auto plain = [&](int from, int to) {
        QString part = text.mid(from, to - from);
        part.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QChar(0x2029), QLatin1Char(' '));
        return part;
    };
    QString html = start > 0 ? QStringLiteral("…") : QString();
    // The plain snippet shares the leading ellipsis but has no marks; it feeds the display and
    // accessible text.
    row.snippetText = html;
    int at = start;
    for (const auto &[from, to] : marks) {
        // A mark wholly inside text already written is skipped, and one that overlaps it starts at
        // at, so no character is written twice: (5,10) then (8,14) mark 5..10 and 10..14.
        if (to <= at)
            continue;
        const int begin = std::max(from, at);
        html += plain(at, begin).toHtmlEscaped();
        html += QStringLiteral("<b style=\"background-color:#ffe27a; color:#202020\">%1</b>")
                    .arg(plain(begin, to).toHtmlEscaped());
        at = to;
    }
    html += plain(at, end).toHtmlEscaped();
    row.snippetText += plain(start, end);
    if (end < text.size()) {
        html += QStringLiteral("…");
        row.snippetText += QStringLiteral("…");
    }
    row.snippetHtml = html;
    return row;
}

void SearchResultModel::setResult(SearchResult result)
{
    beginResetModel();
    m_result = std::move(result);
    m_rows.clear();
    m_rows.reserve(m_result.hits.size());
    for (const SearchHit &hit : m_result.hits)
        m_rows.push_back(rowOf(hit));
    m_searched = true;
    endResetModel();
}

void SearchResultModel::clear()
{
    beginResetModel();
    m_result = {};
    m_rows.clear();
    m_searched = false;
    endResetModel();
}

int SearchResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SearchResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &row = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.place + QLatin1Char('\n') + row.snippetText;
    case PlaceRole:
        return row.place;
    case SnippetHtmlRole:
        return row.snippetHtml;
    default:
        return {};
    }
}

QString SearchResultModel::summary() const
{
    if (!m_searched)
        return {};
    // Checked before the total, so an unbuilt index is reported even when nothing was found.
    if (!m_result.indexReady)
        return QStringLiteral("搜索索引尚未建立，重新启动程序后即可搜索。");
    if (m_result.total == 0)
        return QStringLiteral("没有找到");
    QString count = m_result.totalIsExact ? QStringLiteral("找到 %1 条").arg(m_result.total)
                                          : QStringLiteral("找到 %1 条以上").arg(m_result.total);
    // Fewer hits than the total means the list was cut, for example 200 of 3000, and the summary
    // says how many are listed.
    if (int(m_result.hits.size()) < m_result.total)
        count += QStringLiteral("，列出最新的 %1 条").arg(m_result.hits.size());
    return count;
}

} // namespace qelvio::pages
