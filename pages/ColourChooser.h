// The colour dialog of the colour command (ColorDialog1): the full dialog with the
// custom colours open. Tests replace the dialog with a function that answers at once.
#pragma once

#include <QColor>
#include <functional>

class QWidget;

// An invalid colour means the user cancelled.
QColor chooseColour(QWidget *parent, const QColor &initial);

using ColourChooserOverride = std::function<QColor(const QColor &initial)>;
void setColourChooserOverride(ColourChooserOverride chooser);
