// The search panel of the main window (Ctrl+F, 选项 → 查找…): a field that searches every
// note as the user types, after a short pause, and the list of notes found beside the
// page area. Up and Down move through the list from the field, Enter or a click opens
// the note found, Esc closes the panel. What opening a note means is the frame's.
#pragma once

#include <QFrame>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListView;
class QTimer;
namespace qelvio::pages {
class SearchResultModel;
} // namespace qelvio::pages
namespace qelvio::store {
class TDM;
struct SearchHit;
} // namespace qelvio::store

namespace qelvio::app {

class SearchPanel : public QFrame
{
    Q_OBJECT
  public:
    // The pause after a keystroke before the search runs.
    static constexpr int TypingPauseMilliseconds = 150;
    static constexpr int Width = 340;

    SearchPanel(qelvio::store::TDM &database, QWidget *parent);

    // Shows the panel with the focus in its field, its last query selected.
    void open();

    QLineEdit *field() const { return m_field; }
    QListView *list() const { return m_list; }
    QLabel *summary() const { return m_summary; }
    qelvio::pages::SearchResultModel *model() const { return m_model; }

  signals:
    // The user chose a note found; words are the query's words as they matched.
    void noteChosen(const qelvio::store::SearchHit &hit, const QStringList &words);
    void closeRequested();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void search();
    void choose(int row);
    void moveCurrent(int rows);

    qelvio::store::TDM &m_database;
    QLineEdit *m_field = nullptr;
    QLabel *m_summary = nullptr;
    QListView *m_list = nullptr;
    qelvio::pages::SearchResultModel *m_model = nullptr;
    QTimer *m_pause = nullptr;
    QString m_searched;
};

} // namespace qelvio::app
