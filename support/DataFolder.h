// Where Qelvio keeps its files. The program's own folder counts when it holds a DB3
// folder (a portable install); otherwise the per-user data folder does. Every file
// name of the program is relative to this folder: DB3/... for notes and settings,
// source/DeskTopBG/... for pictures.
#pragma once

#include <QString>

namespace qelvio::support {

class DataFolder
{
  public:
    explicit DataFolder(QString root);

    // Portable folder (the program folder when it holds a DB3 folder) or the user's
    // data folder ($XDG_DATA_HOME/qelvio, normally ~/.local/share/qelvio).
    static DataFolder resolve(const QString &programFolder);

    QString root() const { return m_root; }
    QString db3() const;
    QString pictureFolder() const;
    QString file(const QString &relativePath) const;

    QString databaseFile() const;
    QString loginFile() const;
    QString formFile() const;
    QString wallpaperSettingsFile() const;
    QString pictureListFile() const;
    // The holiday arrangements imported by the user (UTF-8, see calendar/HolidayFile.h).
    QString holidaysFile() const;

    // A DB3 folder that is missing or empty means a first start.
    bool isNewInstallation() const;

    // Creates the folders of a new installation (DB3 and the picture folder), private to
    // the user when they are created here. The files in them are made by their owners.
    // Returns false with *error set on failure.
    bool makeFolders(QString *error) const;

  private:
    QString m_root;
};

// Creates a folder with its missing parents; folders created here are private to
// the user (mode 0700), existing ones keep their permissions.
bool makePrivateFolder(const QString &path);

} // namespace qelvio::support
