/*
 * Sets up the program's look. Font substitutions map Windows Chinese and Latin face names to
 * commonly installed families. installAppearance then applies the Fusion style, a fixed light
 * palette, a 12-pixel "宋体" default font and Qt's zh_CN translators from Qt's translations folder.
 * The substitutions are installed first, so the default font resolves through them.
 */
#include "widgets/Appearance.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QPalette>
#include <QStyleFactory>
#include <QTranslator>

namespace qelvio::widgets {

void installFontSubstitutions()
{
    // Each list is tried in order when the requested family is missing. Every list contains a CJK
    // face, so Chinese text keeps glyphs.
    const QStringList serifCjk = {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN"),
                                  QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")};
    const QStringList sansCjk = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei"),
                                 QStringLiteral("Noto Serif CJK SC")};
    const QStringList kaiCjk = {QStringLiteral("AR PL UKai CN"), QStringLiteral("Noto Serif CJK SC"),
                                QStringLiteral("Noto Sans CJK SC")};
    // Noto Sans CJK SC comes last, so Chinese characters set in these Latin faces still find a
    // face that has them.
    const QStringList latinSans = {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                                   QStringLiteral("Noto Sans CJK SC")};
    // Song faces are serif, Hei faces sans; the rounded 幼圆 is closest to a sans face.
    for (const char *name : {"宋体", "新宋体", "SimSun", "NSimSun"})
        QFont::insertSubstitutions(QString::fromUtf8(name), serifCjk);
    for (const char *name : {"黑体", "SimHei", "微软雅黑", "Microsoft YaHei", "幼圆", "YouYuan"})
        QFont::insertSubstitutions(QString::fromUtf8(name), sansCjk);
    for (const char *name : {"楷体", "KaiTi", "楷体_GB2312"})
        QFont::insertSubstitutions(QString::fromUtf8(name), kaiCjk);
    for (const char *name :
         {"MS Sans Serif", "Arial", "Arial Black", "Verdana", "verdana", "Tahoma", "Segoe UI"})
        QFont::insertSubstitutions(QString::fromUtf8(name), latinSans);
}

void installAppearance(QApplication &application)
{
    installFontSubstitutions();
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // A default palette filled role by role; roles not set here keep Qt's defaults.
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(246, 248, 251));
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(240, 244, 250));
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Button, QColor(238, 242, 247));
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(51, 122, 204));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::Link, QColor(0, 82, 164));
    palette.setColor(QPalette::PlaceholderText, QColor(128, 128, 128));
    // The two-argument setColor calls above apply to every colour group, so these Disabled
    // overrides must come after them or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(150, 150, 150));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(150, 150, 150));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(150, 150, 150));
    application.setPalette(palette);

    // Relies on the substitutions installed at the top when "宋体" itself is not installed.
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    application.setFont(font);

    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Each translator belongs to the application and lives as long as it. A file that fails to
    // load is deleted at once, and both may be installed.
    for (const char *name : {"qtbase_zh_CN", "qt_zh_CN"}) {
        auto *translator = new QTranslator(&application);
        if (translator->load(QString::fromLatin1(name), folder))
            application.installTranslator(translator);
        else
            delete translator;
    }
}

} // namespace qelvio::widgets
