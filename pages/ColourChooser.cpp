/*
 * Opens the colour dialog, non-native, and returns the chosen colour or an invalid one on cancel.
 * A function registered with setColourChooserOverride replaces the dialog entirely while it is
 * set.
 */
#include "pages/ColourChooser.h"

#include <QColorDialog>

namespace {
// A function-local static, created on first use and shared by both functions below. Setting an
// empty function restores the real dialog.
ColourChooserOverride &chooserOverride()
{
    static ColourChooserOverride instance;
    return instance;
}
} // namespace

void setColourChooserOverride(ColourChooserOverride chooser)
{
    chooserOverride() = std::move(chooser);
}

QColor chooseColour(QWidget *parent, const QColor &initial)
{
    if (chooserOverride())
        return chooserOverride()(initial);
    QColorDialog dialog(initial, parent);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedColor();
}
