/*
 * Builds the fixed-layout picture library dialog around a PictureListModel shown in a QListView.
 * Each requested showing reloads the model from the list file. Adding a picture, removing one and
 * confirming a different selection edit the model and CurPicName, then write both back through
 * SavePicList. Picture files come in through importPicture, and its listed name becomes the new
 * row.
 */
#include "wallpaper/TPicSelFrm.h"

#include "wallpaper/DialogParts.h"
#include "wallpaper/PictureImport.h"
#include "wallpaper/PictureList.h"
#include "widgets/MessageBox.h"
#include "widgets/PaintedPicture.h"

#include "widgets/Dialogs.h"
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QShowEvent>

namespace qelvio::wallpaper {

using namespace qelvio::widgets;

namespace {

QFont ListFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    return font;
}

// All three buttons sit on the same row at y 240. autoDefault is off, so Enter does not press
// whichever one has focus.
QPushButton *MakeButton(const char *name, const QString &text, int x, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, 240, 80, 26);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TPicSelFrm::TPicSelFrm(QString pictureFolder, QString listFile, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_pictureFolder(std::move(pictureFolder)),
      m_listFile(std::move(listFile))
{
    setObjectName(QStringLiteral("TPicSelFrm"));
    setWindowTitle(QStringLiteral("背景图片选择"));
    setFixedSize(Width, Height);
    setModal(true);

    m_imgBG = new qelvio::widgets::PaintedPicture(dialogparts::paintPicSelBackground, this);
    // The background and the logo both drag the frameless dialog.
    m_imgBG->dragsWindow();
    m_imgBG->setObjectName(QStringLiteral("imgBG"));
    m_imgBG->setGeometry(0, 0, Width, Height);
    m_imgBG->setMouseTracking(true);

    m_imgLogo = new qelvio::widgets::PaintedPicture(dialogparts::paintPicSelLogo, this);
    m_imgLogo->dragsWindow();
    m_imgLogo->setObjectName(QStringLiteral("imgLogo"));
    m_imgLogo->setGeometry(6, 2, 220, 42);

    m_close = new dialogparts::CloseButton(this);
    m_close->setObjectName(QStringLiteral("img_close"));
    m_close->move(484, 0);
    connect(m_close, &dialogparts::CloseButton::clicked, this, &QDialog::reject);

    // The frame is one pixel larger on each side than the list view placed over it, so its border
    // shows around the list.
    m_Shape1 = new QFrame(this);
    m_Shape1->setObjectName(QStringLiteral("Shape1"));
    m_Shape1->setGeometry(8, 55, 321, 162);
    m_Shape1->setStyleSheet(
        QStringLiteral("#Shape1 { border: 1px solid rgb(64, 128, 128); background: white; }"));

    m_pictures = new PictureListModel(this);
    m_LVpic = new QListView(this);
    m_LVpic->setObjectName(QStringLiteral("LVpic"));
    m_LVpic->setGeometry(9, 56, 319, 160);
    m_LVpic->setFrameShape(QFrame::NoFrame);
    m_LVpic->setModel(m_pictures);
    m_LVpic->setSelectionMode(QAbstractItemView::SingleSelection);
    m_LVpic->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_LVpic->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_LVpic->setFont(ListFont());

    m_lblTishi = new QLabel(this);
    m_lblTishi->setObjectName(QStringLiteral("lblTishi"));
    m_lblTishi->setGeometry(342, 60, 170, 150);
    m_lblTishi->setWordWrap(true);
    m_lblTishi->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont note(QStringLiteral("幼圆"));
    note.setPixelSize(15);
    m_lblTishi->setFont(note);
    // Line breaks of its own rather than runs of spaces that wrap the label.
    m_lblTishi->setText(QStringLiteral("注：可添加多个壁纸，\n大小在1024*768至\n1400*900之间。\n\n"
                                       "图像格式：\nBMP、JPG、GIF"));

    m_btnRemove = MakeButton("btnRemove", QStringLiteral("移  除"), 12, this);
    m_btnAdd = MakeButton("btnAdd", QStringLiteral("添  加"), 108, this);
    m_btnOk = MakeButton("btnOk", QStringLiteral("确  定"), 209, this);
    connect(m_btnRemove, &QPushButton::clicked, this, &TPicSelFrm::btnRemoveClick);
    connect(m_btnAdd, &QPushButton::clicked, this, &TPicSelFrm::btnAddClick);
    connect(m_btnOk, &QPushButton::clicked, this, &TPicSelFrm::btnOkClick);
}

QString TPicSelFrm::pictureFilter()
{
    // Each extension is listed in several spellings, so the match does not depend on the file
    // dialog ignoring case.
    return QStringLiteral(
        "(*.Bmp; *.JPG; *Gif) (*.bmp *.jpg *.jpeg *.gif *.BMP *.JPG *.JPEG *.GIF *.Bmp *.Jpg *.Gif)");
}

void TPicSelFrm::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        if (parentWidget())
            move(parentWidget()->frameGeometry().center() - QPoint(Width / 2, Height / 2));
        // Resetting the close button and reloading the list on every requested showing discards
        // any state left from the last one.
        m_close->setState(dialogparts::CloseButton::State::Normal);
        LoadPicList();
    }
    QDialog::showEvent(event);
}

void TPicSelFrm::LoadPicList()
{
    QString error;
    const bool read = m_pictures->load(m_listFile, &error);
    // An error can be shown even when the read succeeded: the file was missing and the default
    // list could not be written.
    if (!error.isEmpty())
        qelvio::widgets::showError(this, error);
    if (read)
        CurPicName = m_pictures->chosen();
}

QStringList TPicSelFrm::rowTexts() const
{
    return m_pictures->names();
}

bool TPicSelFrm::SavePicList()
{
    QString error;
    // The model's chosen name is taken from CurPicName first, so a change made by a button handler
    // gets written.
    m_pictures->setChosen(CurPicName);
    if (m_pictures->save(m_listFile, &error))
        return true;
    qelvio::widgets::showError(this, error);
    return false;
}

void TPicSelFrm::btnAddClick()
{
    const QString chosen = qelvio::widgets::dialogs().pictureFile(this, pictureFilter());
    // An empty name means the file dialog was cancelled.
    if (chosen.isEmpty())
        return;
    const PictureImport added = importPicture(chosen, m_pictureFolder);
    switch (added.outcome) {
    case PictureImport::Outcome::CopyFailed:
        qelvio::widgets::showError(this, QStringLiteral("添加失败，请重试！\n%1").arg(added.error));
        return;
    case PictureImport::Outcome::LoadFailed:
        qelvio::widgets::showError(this, QStringLiteral("添加背景图片异常，请重试！\n%1").arg(added.error));
        return;
    case PictureImport::Outcome::Added:
        break;
    }
    // The row uses the listed BMP name rather than the chosen file's name, and the list is written
    // at once.
    m_pictures->append(added.listedName);
    SavePicList();
}

void TPicSelFrm::btnRemoveClick()
{
    const QModelIndexList selected = m_LVpic->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    const int row = selected.first().row();
    const QString text = m_pictures->name(row);
    if (text == CurPicName)
        CurPicName = picturelist::DefaultPictureName;
    // The default picture stays a row, but the list is still saved so that a changed CurPicName is
    // kept.
    if (text != picturelist::DefaultPictureName)
        m_pictures->remove(row);
    SavePicList();
}

void TPicSelFrm::btnOkClick()
{
    const QModelIndexList selected = m_LVpic->selectionModel()->selectedRows();
    // The list is written only when the selected row names a different picture. The dialog is
    // accepted either way.
    if (!selected.isEmpty() && m_pictures->name(selected.first().row()) != CurPicName) {
        CurPicName = m_pictures->name(selected.first().row());
        SavePicList();
    }
    accept();
}

} // namespace qelvio::wallpaper
