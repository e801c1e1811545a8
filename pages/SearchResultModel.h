// The results of a search as a list: for each note found, where it is ("2010年5月
// 桌面月历 · 5月3日", "备忘录 第4条") and a line of its text around the first match,
// the matched words marked. Filled at once from the store's answer, newest first.
#pragma once

#include "store/SearchIndex.h"

#include <QAbstractListModel>
#include <vector>

namespace qelvio::pages {

class SearchResultModel : public QAbstractListModel
{
    Q_OBJECT
  public:
    enum Role {
        PlaceRole = Qt::UserRole + 1,
        // The line of text as HTML, the matches in <b> with a background.
        SnippetHtmlRole,
    };
    // Results shown at most; the summary still counts them all.
    static constexpr int Limit = 200;

    explicit SearchResultModel(QObject *parent = nullptr);

    void setResult(qelvio::store::SearchResult result);
    void clear();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const qelvio::store::SearchHit &hit(int row) const { return m_result.hits[std::size_t(row)]; }
    // "找到 12 条", "找到 3000 条以上", "没有找到", or why nothing can be found yet.
    QString summary() const;

    static QString placeOf(const qelvio::store::NoteAddress &address);

  private:
    struct Row
    {
        QString place;
        QString snippetHtml;
        QString snippetText;
    };
    static Row rowOf(const qelvio::store::SearchHit &hit);

    qelvio::store::SearchResult m_result;
    std::vector<Row> m_rows;
    bool m_searched = false;
};

} // namespace qelvio::pages
