#include "wallpaper/PictureList.h"

#include "support/TextFile.h"

#include <QFileInfo>

#include <vector>

namespace qelvio::wallpaper {

namespace picturelist {

bool namesPicture(const QString &name)
{
    // A "." or ".." line would name a folder, not a file.
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return false;
    for (const QChar c : name) {
        // Both separators are refused on every system, so "sub\a.bmp" is rejected even where a
        // backslash is an ordinary character. Control characters and DEL are refused too.
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

QStringList defaultLines()
{
    return {DefaultPictureName, DefaultPictureName};
}

std::optional<QStringList> readLines(const QString &listFile, QString *error)
{
    return qelvio::support::readTextLines(listFile, error);
}

bool WriteLines(const QString &listFile, const QStringList &lines, QString *error)
{
    QString reason;
    if (qelvio::support::writeTextLines(listFile, lines, &reason))
        return true;
    if (error)
        *error = QStringLiteral("背景图片列表无法保存。\n%1").arg(reason);
    return false;
}

std::optional<QStringList> Load(const QString &listFile, QString *error)
{
    if (!QFileInfo::exists(listFile)) {
        // A failed write only fills *error. The default lines are returned anyway, so the caller
        // gets a list but should still report the text.
        WriteLines(listFile, defaultLines(), error);
        return defaultLines();
    }
    return readLines(listFile, error);
}

} // namespace picturelist

PictureListModel::PictureListModel(QObject *parent) : QAbstractListModel(parent) {}

bool PictureListModel::load(const QString &listFile, QString *error)
{
    const std::optional<QStringList> lines = picturelist::Load(listFile, error);
    if (!lines)
        return false;
    // An empty file has no chosen line, so the model stays as it was.
    if (lines->isEmpty())
        return false;
    beginResetModel();
    m_chosen = lines->first();
    m_names.clear();
    for (qsizetype i = 1; i < lines->size(); ++i) {
        if (picturelist::namesPicture(lines->at(i)))
            m_names.append(lines->at(i));
    }
    endResetModel();
    return true;
}

bool PictureListModel::save(const QString &listFile, QString *error) const
{
    return picturelist::WriteLines(listFile, QStringList{m_chosen} + m_names, error);
}

void PictureListModel::append(const QString &name)
{
    beginInsertRows({}, int(m_names.size()), int(m_names.size()));
    m_names.append(name);
    endInsertRows();
}

void PictureListModel::remove(int row)
{
    if (row < 0 || row >= m_names.size())
        return;
    beginRemoveRows({}, row, row);
    m_names.removeAt(row);
    endRemoveRows();
}

int PictureListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant PictureListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_names.size() || role != Qt::DisplayRole)
        return {};
    return m_names.at(index.row());
}

BackgroundRotation::BackgroundRotation(QString listFile) : m_listFile(std::move(listFile)) {}

QString BackgroundRotation::LoadBGPicList(bool NewChoice)
{
    const bool missing = !QFileInfo::exists(m_listFile);
    QString error;
    const std::optional<QStringList> lines = picturelist::Load(m_listFile, &error);
    if (!lines)
        return error;
    if (missing) {
        m_chosen = picturelist::DefaultPictureName;
        // The fresh default list has exactly two lines, so indexes 0 and 1 are valid here.
        m_list = {{0, lines->at(0)}, {1, lines->at(1)}};
        m_index = 0;
        return error;
    }
    if (lines->isEmpty())
        return {};
    m_chosen = lines->first();
    m_list.clear();
    for (int i = 0; i < lines->size(); ++i)
        m_list.append({i, lines->at(i)});
    for (const TPicBGList &entry : std::as_const(m_list)) {
        if (entry.PicName == m_chosen)
            m_index = NewChoice ? entry.PicIndex : int(m_list.size()) - 1;
    }
    return {};
}

int BackgroundRotation::nextIndex(int index) const
{
    const int next = index - 1;
    // For a list of 4 entries, 3 gives 2, 2 gives 1, and 1 gives 0, which wraps to 3. An index of
    // 0 also wraps to 3.
    return next <= 0 ? int(m_list.size()) - 1 : next;
}

QList<int> BackgroundRotation::visitingOrder() const
{
    QList<int> order;
    if (m_list.isEmpty())
        return order;
    std::vector<bool> visited(std::size_t(m_list.size()), false);
    // An index outside the list, such as one set through setBGPicIndex, starts the order at the
    // last entry.
    int index = m_index >= 0 && m_index < m_list.size() ? m_index : int(m_list.size()) - 1;
    // The walk stops at the first repeat: with 4 entries and m_index 0, the order is 0, 3, 2, 1.
    while (!visited[std::size_t(index)]) {
        visited[std::size_t(index)] = true;
        order.append(index);
        index = nextIndex(index);
    }
    return order;
}

} // namespace qelvio::wallpaper
