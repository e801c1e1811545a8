#include "app/HelpWindow.h"

#include <QDesktopServices>
#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

// The resource initializer is a global function: it is declared outside any namespace.
static void initHelpResources()
{
    Q_INIT_RESOURCE(app);
}

namespace qelvio::app {

HelpWindow::HelpWindow(QWidget *parent) : QDialog(parent, Qt::Window)
{
    // The page is compiled into this static library; naming its initializer here
    // keeps the linker from dropping it from the program, where nothing else
    // refers to it.
    initHelpResources();
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Qelvio 帮助说明"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("helpBrowser"));
    browser->setOpenLinks(false);
    QFile page(QStringLiteral(":/help/index.html"));
    if (page.open(QIODevice::ReadOnly))
        browser->setHtml(QString::fromUtf8(page.readAll()));
    connect(browser, &QTextBrowser::anchorClicked, this, [browser](const QUrl &url) {
        if (url.scheme().isEmpty() && url.hasFragment())
            browser->scrollToAnchor(url.fragment());
        else if (url.scheme() == u"https" || url.scheme() == u"http" || url.scheme() == u"mailto")
            QDesktopServices::openUrl(url);
    });
    layout->addWidget(browser);
    resize(720, 600);
}

QString HelpWindow::pageText() const
{
    return findChild<QTextBrowser *>(QStringLiteral("helpBrowser"))->toPlainText();
}

void HelpWindow::showHelp(QWidget *parent)
{
    static QPointer<HelpWindow> window;
    if (!window)
        window = new HelpWindow(parent);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace qelvio::app
