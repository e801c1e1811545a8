// The background picture list (DB3/BGPicList.ini) and the wallpaper rotation over it. Line 0 names the
// chosen picture, lines 1..n-1 are the library's entries; every name is a file in the picture folder.
// The file is outside input: a line that could leave the picture folder names no picture.
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qelvio::wallpaper {

// One line of the list file.
struct TPicBGList
{
    int PicIndex = 0;
    QString PicName;

    bool operator==(const TPicBGList &) const = default;
};

namespace picturelist {

// The default picture of every installation; it can never be removed from the list.
inline const QString DefaultPictureName = QStringLiteral("A1.bmp");

// Whether a list line names a file inside the picture folder: not empty, no folder separator of any
// system, not "." or "..", no control characters.
bool namesPicture(const QString &name);

// The file a missing list is replaced by: the default picture, chosen and listed.
QStringList defaultLines();

// Reads every line; nothing, with an error text naming the file, when it cannot be read.
std::optional<QStringList> readLines(const QString &listFile, QString *error);
// Rewrites the whole file; false, with an error text naming the file, when it could not be written.
bool WriteLines(const QString &listFile, const QStringList &lines, QString *error);

// The list as the rotation and the picture dialog both read it: a missing file is replaced by the
// default list, which is written (*error says so when that failed; the default is used all the
// same); a file that cannot be read gives nothing, with *error.
std::optional<QStringList> Load(const QString &listFile, QString *error);

} // namespace picturelist

// The picture library as the picture dialog shows it: the chosen name (line 0) and, one row each,
// the entries (lines 1..n-1) that name a picture. A line that could leave the picture folder is
// not shown, and is gone from the file once the library is saved.
class PictureListModel : public QAbstractListModel
{
    Q_OBJECT
  public:
    explicit PictureListModel(QObject *parent = nullptr);

    // Reads the list file (picturelist::Load). False when nothing was read (*error says why) or the
    // file has no lines; nothing changes then.
    bool load(const QString &listFile, QString *error);
    // Writes the chosen name and the rows; false, with *error, when the file could not be written.
    bool save(const QString &listFile, QString *error) const;

    QString chosen() const { return m_chosen; }
    void setChosen(const QString &name) { m_chosen = name; }
    QStringList names() const { return m_names; }
    QString name(int row) const { return m_names.value(row); }
    void append(const QString &name);
    void remove(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

  private:
    QString m_chosen;
    QStringList m_names;
};

// The loaded list, the chosen name and the index of the entry the next wallpaper uses. The main window
// owns one for the whole run.
class BackgroundRotation
{
  public:
    explicit BackgroundRotation(QString listFile);

    // Loads the list file. With NewChoice the rotation starts at the last line that names the chosen
    // picture, otherwise at the last line. A missing file is replaced by the default list and the
    // rotation starts at line 0. A file without lines changes nothing. Gives the text to report when
    // the file could not be read (nothing changes then) or the default could not be written.
    QString LoadBGPicList(bool NewChoice);

    const QList<TPicBGList> &PicBGList() const { return m_list; }
    QString CurBGPicName() const { return m_chosen; }
    void setCurBGPicName(const QString &name) { m_chosen = name; }
    int BGPicIndex() const { return m_index; }
    void setBGPicIndex(int index) { m_index = index; }
    QString listFile() const { return m_listFile; }

    // The entry after the given one in the rotation: backwards through the list, from entry 1 on to
    // the last entry, never back to entry 0 (the line that names the chosen picture).
    int nextIndex(int index) const;
    // The entries in the order the rotation visits them from the current index, each entry once.
    QList<int> visitingOrder() const;

  private:
    QString m_listFile;
    QList<TPicBGList> m_list;
    QString m_chosen;
    int m_index = 0;
};

} // namespace qelvio::wallpaper
