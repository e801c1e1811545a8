// The program's fixed look: the Fusion style with our own light palette (so a dark
// desktop theme never gives white text on white), the Windows font names used in the
// layouts mapped to installed fonts, and Qt's own dialogs in Chinese.
#pragma once

class QApplication;

namespace qelvio::widgets {

// Maps "宋体", "黑体", "楷体", "幼圆", "MS Sans Serif", "Arial Black", "Verdana" and
// friends to fonts that are installed. Safe to call more than once.
void installFontSubstitutions();

// Style, palette, default font ("宋体" 12 pixels) and Chinese translations.
void installAppearance(QApplication &application);

} // namespace qelvio::widgets
