// Helpers for the calendar control's tests: a shown control inside a window (so
// the mouse can leave it), clicks on grid cells and spin arrows, and pixels of a
// grabbed image in control coordinates.
#pragma once

#include "control/CalendarMonth.h"
#include "control/ChnCalendarPicker.h"
#include "control/SpinArrows.h"

#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace control_test {

// The control at `size`, 20 pixels inside a shown window.
struct ShownCalendar
{
    explicit ShownCalendar(QSize size = QSize(qelvio::control::TChnCalendar::DefaultWidth,
                                              qelvio::control::TChnCalendar::DefaultHeight))
    {
        window = std::make_unique<QWidget>();
        window->resize(size + QSize(40, 40));
        calendar = new qelvio::control::TChnCalendar(window.get());
        calendar->move(20, 20);
        calendar->resize(size);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    std::unique_ptr<QWidget> window;
    qelvio::control::TChnCalendar *calendar = nullptr;
};

inline std::string text(const QString &value)
{
    return value.toStdString();
}
inline std::string text(const QDate &date)
{
    return date.toString(Qt::ISODate).toStdString();
}

// Grid column and row of a day of the shown month.
inline QPoint cellOfDay(const QDate &date)
{
    const int index = QDate(date.year(), date.month(), 1).dayOfWeek() % 7 + date.day();
    return QPoint(qelvio::control::CalendarMonth::columnOfCell(index),
                  qelvio::control::CalendarMonth::rowOfCell(index));
}

inline QPoint gridPointOf(qelvio::control::TChnCalendar *calendar, int column, int row)
{
    return calendar->cellRect(column, row).center() - calendar->gridWidget()->pos();
}

// As a user does: the mouse moves onto the cell, then clicks.
inline void clickCell(qelvio::control::TChnCalendar *calendar, int column, int row)
{
    const QPoint at = gridPointOf(calendar, column, row);
    QTest::mouseMove(calendar->gridWidget(), at);
    QTest::mouseClick(calendar->gridWidget(), Qt::LeftButton, {}, at);
}

inline void clickArrow(qelvio::control::SpinArrows *spin, bool up)
{
    const QPoint at(spin->width() / 2, up ? 2 : spin->height() - 3);
    QTest::mouseClick(spin, Qt::LeftButton, {}, at);
}

inline QImage grab(qelvio::control::TChnCalendar *calendar)
{
    QImage image = calendar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1.0);
    return image;
}

inline QColor pixel(const QImage &image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

} // namespace control_test
