/*
 * Offers the newest sound backup in two cases. When the database did not open, a banner goes over
 * the page area, with a restore button if a copy exists. When the daily check reports damage,
 * reportDamaged asks the question directly. Both paths refresh m_backupToRestore from newestCopy
 * before asking, and both end in restoreAndQuit, which emits restored only after restoreBackup
 * succeeded. The banner widgets are placed by hand, so layout must follow showBannerIfClosed and
 * run again whenever the page area width changes.
 */
#include "app/DatabaseRecovery.h"

#include "store/Backup.h"
#include "store/TDM.h"
#include "support/DataFolder.h"
#include "widgets/MessageBox.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace qelvio::app {

using namespace qelvio::store;
using namespace qelvio::widgets;

namespace {

QString describeCopy(const QString &copy)
{
    // Gives the copy's file name followed by its modification time, to the minute, in full-width
    // parentheses.
    return QStringLiteral("%1（%2）")
        .arg(QFileInfo(copy).fileName(),
             QFileInfo(copy).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

} // namespace

DatabaseRecovery::DatabaseRecovery(TDM &database, const qelvio::support::DataFolder &dataFolder,
                                   QWidget *window)
    : QObject(window), m_database(database), m_dataFolder(dataFolder), m_window(window)
{
}

QString DatabaseRecovery::newestCopy() const
{
    // Backups live in the "backup" subfolder of the db3 folder; an empty result means no sound
    // copy, and callers check for exactly that.
    return newestSoundBackup(m_dataFolder.db3() + QStringLiteral("/backup"));
}

void DatabaseRecovery::showBannerIfClosed(QWidget *pageArea)
{
    if (m_database.isOpen())
        return;
    // Without a database no note can be loaded or saved: every field stays read-only, and
    // this says why, once, where the notes would be (the pages show no box of their own for
    // a store that is not open).
    m_banner = new QLabel(QStringLiteral("记事数据库无法打开，所有记事暂时只读，输入的内容不会保存。\n%1")
                              .arg(m_database.openError()),
                          pageArea);
    m_banner->setObjectName(QStringLiteral("databaseBanner"));
    m_banner->setWordWrap(true);
    m_banner->setStyleSheet(QStringLiteral("QLabel{background:#fdecea;color:#8a1f11;border:1px "
                                           "solid #e6a39a;border-radius:4px;padding:6px;}"));
    // The newest sound copy is offered: the way back without a terminal.
    m_backupToRestore = newestCopy();
    // With no copy the banner stays text only and no button exists, so layout gives the banner the
    // full width.
    if (m_backupToRestore.isEmpty())
        return;
    m_banner->setText(m_banner->text() +
                      QStringLiteral("\n最近的备份：%1").arg(describeCopy(m_backupToRestore)));
    m_restoreButton = new QPushButton(QStringLiteral("从备份恢复…"), pageArea);
    m_restoreButton->setObjectName(QStringLiteral("btnRestoreBackup"));
    connect(m_restoreButton, &QPushButton::clicked, this, &DatabaseRecovery::restoreFromBackup);
}

void DatabaseRecovery::layout(int pageAreaWidth)
{
    if (!m_banner)
        return;
    // Example with a page area 800 wide: the banner runs from x 40 and is 800 − 80 − 110 = 610
    // wide, ending at 650. The button starts at 800 − 40 − 110 + 8 = 658 and is 102 wide, ending
    // at 760, which leaves 8 pixels between the two and a 40-pixel margin on the right.
    const int buttonWidth = m_restoreButton ? 110 : 0;
    m_banner->setGeometry(40, 24, pageAreaWidth - 80 - buttonWidth, 72);
    // raise puts the banner on top of its sibling page widgets, including those created after it.
    m_banner->raise();
    if (m_restoreButton) {
        m_restoreButton->setGeometry(pageAreaWidth - 40 - buttonWidth + 8, 24 + 22, buttonWidth - 8, 28);
        m_restoreButton->raise();
    }
}

void DatabaseRecovery::restoreFromBackup()
{
    if (!askYesNo(m_window,
                  QStringLiteral("将把无法打开的“%1”移到数据文件夹的 damaged- 文件夹里（不会删除），"
                                 "再用备份“%2”代替它。之后请重新启动 Qelvio。继续吗？")
                      .arg(QDir::toNativeSeparators(m_database.fileName()),
                           QFileInfo(m_backupToRestore).fileName())))
        return;
    // Answering no leaves the banner and button in place, so the question can be asked again.
    restoreAndQuit();
}

void DatabaseRecovery::restoreAndQuit()
{
    QString error;
    // On failure the error is shown and restored is not emitted, so the program carries on
    // read-only.
    if (!restoreBackup(m_database.fileName(), m_backupToRestore, &error)) {
        showError(m_window, error);
        return;
    }
    showInformation(m_window, QStringLiteral("记事数据库已从备份恢复。请重新启动 Qelvio。"));
    emit restored();
}

void DatabaseRecovery::reportDamaged(const QString &reason, const std::function<void()> &beforeAsking)
{
    const QString file = QDir::toNativeSeparators(m_database.fileName());
    const QString found = QStringLiteral("每日检查发现记事数据库“%1”已损坏：%2\n"
                                         "今天没有备份它，以免损坏的副本挤掉完好的旧备份。")
                              .arg(file, reason);
    // Refreshed here rather than reused from the banner, so the offer names the copy that is
    // newest at this moment.
    m_backupToRestore = newestCopy();
    if (m_backupToRestore.isEmpty()) {
        showError(m_window, found + QStringLiteral("\n备份文件夹里没有完好的副本。请先把记事导出保存。"));
        return;
    }
    // Runs only when there is a copy to offer; with none, the message ends at showError and
    // beforeAsking is never called.
    if (beforeAsking)
        beforeAsking();
    if (askYesNo(m_window,
                 found + QStringLiteral("\n最近的备份：%1。\n现在用它恢复吗？损坏的文件会移到数据文件夹的 "
                                        "damaged- 文件夹里（不会删除），之后请重新启动 Qelvio。")
                             .arg(describeCopy(m_backupToRestore))))
        restoreAndQuit();
}

} // namespace qelvio::app
