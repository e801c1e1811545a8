// The windows at twice the size (QT_SCALE_FACTOR=2, set by ScaledTestMain.cpp): every label
// and button shows its whole text, and the pictures are drawn for the device.
#include "app/TFrmSetFrm.h"
#include "lock/TLockLogin.h"
#include "lock/TpwsetFrm.h"
#include "pages/RuledSheet.h"
#include "tests/app/FrameTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace qelvio::app;
using namespace qelvio::lock;
using namespace qelvio::store;
using namespace qelvio::support;

namespace {

// The visible texts of a window that do not fit where they are shown.
QStringList cutTexts(const QWidget &window)
{
    QStringList cut;
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        if (!label->isVisibleTo(&window) || label->text().isEmpty() || label->wordWrap())
            continue;
        QString text = label->text();
        if (Qt::mightBeRichText(text)) {
            QTextDocument document;
            document.setHtml(text);
            text = document.toPlainText();
        }
        for (const QString &line : text.split(u'\n')) {
            if (label->fontMetrics().horizontalAdvance(line) > label->contentsRect().width())
                cut << QStringLiteral("%1 “%2”").arg(label->objectName(), line);
        }
        if (label->fontMetrics().height() * text.count(u'\n') + label->fontMetrics().height() >
            label->contentsRect().height() + 2)
            cut << QStringLiteral("%1 (height)").arg(label->objectName());
    }
    for (const QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(&window) || button->text().isEmpty())
            continue;
        // The text with a little room for the button's frame.
        const QString text = QString(button->text()).remove(u'&');
        if (button->fontMetrics().horizontalAdvance(text) + 4 > button->width())
            cut << QStringLiteral("%1 “%2”").arg(button->objectName(), text);
    }
    return cut;
}

using ScaledLayoutTest = FrameTest;

} // namespace

TEST_F(ScaledLayoutTest, EveryPageAndDialogShowsItsWholeTextsAtTwiceTheSize)
{
    open();
    TMainForm &form = *this->form;
    ASSERT_DOUBLE_EQ(form.devicePixelRatioF(), 2.0);
    for (const TMainForm::Page page : {TMainForm::YearPageIndex, TMainForm::DeskPageIndex,
                                       TMainForm::GeneralPageIndex, TMainForm::CalendarPageIndex}) {
        form.switchToPage(page);
        QApplication::processEvents();
        EXPECT_EQ(cutTexts(form), QStringList()) << "page " << int(page);
    }

    form.sizeDialog()->showFor(1024);
    QApplication::processEvents();
    EXPECT_EQ(cutTexts(*form.sizeDialog()), QStringList());
    form.sizeDialog()->hide();

    TpwsetFrm password(folder.loginFile(), &form);
    password.show();
    QApplication::processEvents();
    EXPECT_EQ(cutTexts(password), QStringList());

    TLockLogin lock(folder.loginFile());
    lock.show();
    QApplication::processEvents();
    EXPECT_EQ(cutTexts(lock), QStringList());

    // The check itself sees a text that does not fit.
    auto *narrow = new QLabel(QStringLiteral("放不下的标签文字"), &form);
    narrow->setObjectName(QStringLiteral("narrow"));
    narrow->setGeometry(10, 10, 40, 20);
    narrow->show();
    EXPECT_EQ(cutTexts(form), QStringList{QStringLiteral("narrow “放不下的标签文字”")});
}

// The ruled lines under the memo's fields are whole at twice the size: a line drawn centred on
// its row lost its upper half under the fields.
TEST_F(ScaledLayoutTest, RuledLinesAreEvenUnderTheNoteFields)
{
    open();
    TMainForm &form = *this->form;
    form.switchToPage(TMainForm::YearPageIndex);
    QApplication::processEvents();
    QWidget *memo = form.findChild<qelvio::pages::RuledSheet *>(QStringLiteral("drwgrd16"))->parentWidget();
    const QImage image = memo->grab().toImage();
    ASSERT_EQ(image.width(), 2 * memo->width());
    int rules = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QColor end(image.pixel(2, y));
        if (end.lightness() > 230)
            continue;
        ++rules;
        EXPECT_EQ(QColor(image.pixel(image.width() / 2, y)), end) << "device row " << y;
    }
    EXPECT_GE(rules, 2 * 10);
}
