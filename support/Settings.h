#pragma once
// The small settings files of DB3, each read and written here only: form.ini (the
// window's size, place and font size), configSetBg.ini (whether to ask before the
// wallpaper changes) and feedback.ini (where 意见反馈 sends the user). What counts as
// unreadable, and what stands in for it, is decided here too. sync.ini names the
// sync folder.
#include "support/DataFolder.h"

#include <QSize>
#include <QString>
#include <QUrl>

namespace qelvio::support {

struct WindowSettings
{
    // The window's size on a first start, and whenever form.ini cannot be used.
    static constexpr int DefaultWidth = 1024;
    static constexpr int DefaultHeight = 738;
    // Sizes and places form.ini may hold; anything beyond is a damaged file.
    static constexpr int MinimumSide = 200;
    static constexpr int MaximumSide = 16384;
    static constexpr int FontSizeCount = 5;

    int width = DefaultWidth;
    int height = DefaultHeight;
    int left = 0;
    int top = 0;
    bool fullWidth = false;
    int fontSizeIndex = 0;

    // The default size centred on a screen of `screen`, less `bottomReserve` (the
    // panel) at the bottom.
    static WindowSettings centred(QSize screen, int bottomReserve);
};

// The links the program opens from its pages and settings: http, https and mailto.
bool isAcceptedLink(const QUrl &url);

class Settings
{
  public:
    explicit Settings(const DataFolder &folder);

    // form.ini: six lines (width, height, left, top, full width 0/1, font size index).
    // A file that cannot be used (missing, short, not numbers, sizes no screen has) gives
    // `fallback` and is written anew with it; a font size index outside the list alone
    // gives 0.
    WindowSettings readWindow(const WindowSettings &fallback) const;
    bool writeWindow(const WindowSettings &window, QString *error = nullptr) const;

    // configSetBg.ini: 1 asks before the wallpaper changes, 0 does not. A missing file
    // is made with "1"; an unreadable one or a first line that is not a number leaves
    // asking on, with *error saying why (the file is then left as it is).
    bool readAskBeforeWallpaper(QString *error) const;
    bool writeAskBeforeWallpaper(bool ask, QString *error = nullptr) const;

    // feedback.ini: its first line when it is an http(s) or mailto link, else our
    // address.
    QUrl feedbackAddress() const;
    static QUrl defaultFeedbackAddress();

    // sync.ini: its first line, UTF-8, is the sync folder's path; a missing file or
    // an empty line means no sync folder. A file that cannot be read gives an empty
    // path with *error saying why (and is left as it is).
    QString readSyncFolder(QString *error = nullptr) const;
    // An empty path turns the sync folder off.
    bool writeSyncFolder(const QString &path, QString *error = nullptr) const;

  private:
    QString m_formFile;
    QString m_wallpaperFile;
    QString m_feedbackFile;
    QString m_syncFile;
};

} // namespace qelvio::support
