// The dialog "背景图片选择": the background picture library. Pictures are added (copied into the
// picture folder, converted to BMP, very wide ones shrunk), entries removed, and one chosen as the
// picture the wallpaper rotation starts with. Adding and removing write the list file at once.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QPushButton;
class QListView;
class QFrame;

namespace qelvio::wallpaper::dialogparts {
class CloseButton;
} // namespace qelvio::wallpaper::dialogparts
namespace qelvio::widgets {
class PaintedPicture;
} // namespace qelvio::widgets

namespace qelvio::wallpaper {

class PictureListModel;

class TPicSelFrm : public QDialog
{
    Q_OBJECT
  public:
    static constexpr int Width = 524;
    static constexpr int Height = 286;

    TPicSelFrm(QString pictureFolder, QString listFile, QWidget *parent = nullptr);

    // The chosen name while the dialog is open; handed in before and read back after showing.
    QString CurPicName;

    // Reloads the list from the list file (each showing does).
    void LoadPicList();
    // Writes CurPicName and the list's rows; false after reporting a failed write.
    bool SavePicList();
    void btnAddClick();
    void btnRemoveClick();
    void btnOkClick();
    // The filter of the open-file dialog.
    static QString pictureFilter();

    QStringList rowTexts() const;
    QListView *LVpic() const { return m_LVpic; }
    PictureListModel *pictures() const { return m_pictures; }
    dialogparts::CloseButton *closeButton() const { return m_close; }

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    QString m_pictureFolder;
    QString m_listFile;
    qelvio::widgets::PaintedPicture *m_imgBG = nullptr;
    qelvio::widgets::PaintedPicture *m_imgLogo = nullptr;
    dialogparts::CloseButton *m_close = nullptr;
    QFrame *m_Shape1 = nullptr;
    PictureListModel *m_pictures = nullptr;
    QListView *m_LVpic = nullptr;
    QLabel *m_lblTishi = nullptr;
    QPushButton *m_btnRemove = nullptr;
    QPushButton *m_btnAdd = nullptr;
    QPushButton *m_btnOk = nullptr;
};

} // namespace qelvio::wallpaper
