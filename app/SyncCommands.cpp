/*
 * Carries out the sync-folder and calendar-export commands for the window, which is its parent. A
 * SyncFolder it owns does the syncing; its report signal feeds a status label that shows the text
 * elided, while the tooltip holds it whole. switchOn saves the folder before starting and creates
 * a progress dialog that the fill signals update and that the filled signal deletes.
 * exportCalendar asks for the scope and the file, reads the notes (all of them on a worker
 * thread), and replaces the file in one write.
 */
#include "app/SyncCommands.h"

#include "store/StoreError.h"
#include "store/TDM.h"
#include "support/FileWrite.h"
#include "sync/IcsTransfer.h"
#include "sync/SyncFolder.h"
#include "widgets/Dialogs.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QProgressDialog>
#include <QThread>
#include <memory>

namespace qelvio::app {

using namespace qelvio::store;
using namespace qelvio::support;
using namespace qelvio::sync;
using namespace qelvio::widgets;

SyncCommands::SyncCommands(TDM &database, const DataFolder &dataFolder, QWidget *window, QLabel *statusLine)
    : QObject(window), m_database(database), m_settings(dataFolder), m_window(window),
      m_statusLine(statusLine), m_folder(new SyncFolder(database, this))
{
    connect(m_folder, &SyncFolder::report, this, &SyncCommands::showStatus);
    connect(m_folder, &SyncFolder::fillProgress, this, [this](int done, qint64 seen, qint64 total) {
        // A start from settings creates no dialog, so fill reports are ignored then.
        if (!m_progress)
            return;
        m_progress->setLabelText(QStringLiteral("正在把记事写入同步文件夹：已写 %1 条…").arg(done));
        // In thousandths, so a notebook of any size fits the bar's int.
        if (total > 0) {
            m_progress->setMaximum(1000);
            // Example: 750 seen of 2000 gives 375. The value is held at 999, so the bar never
            // shows complete before filled deletes it. A total of 0 leaves the bar busy and avoids
            // dividing by zero.
            m_progress->setValue(int(qMin<qint64>(999, seen * 1000 / total)));
        }
    });
    connect(m_folder, &SyncFolder::filled, this, [this](int done) {
        delete m_progress;
        m_progress = nullptr;
        showStatus(QStringLiteral("同步文件夹已开启，写入了 %1 条记事。").arg(done));
    });
}

SyncCommands::~SyncCommands() = default;

QString SyncCommands::status() const
{
    return m_status;
}

void SyncCommands::showStatus(const QString &text)
{
    m_status = text;
    // The full text goes to the tooltip and the accessible description because the label may show
    // only part of it.
    m_statusLine->setToolTip(text);
    m_statusLine->setAccessibleDescription(text);
    fitStatus();
}

void SyncCommands::fitStatus()
{
    // The text is cut with an ellipsis to the label's width at the moment of the call.
    m_statusLine->setText(
        m_statusLine->fontMetrics().elidedText(m_status, Qt::ElideRight, m_statusLine->width()));
}

void SyncCommands::startFromSettings()
{
    QString error;
    const QString folder = m_settings.readSyncFolder(&error);
    // A settings read error is shown in the status line; an empty folder means sync is off and
    // nothing happens.
    if (!error.isEmpty()) {
        showStatus(error);
        return;
    }
    if (folder.isEmpty())
        return;
    if (!m_folder->start(folder, false, &error))
        showStatus(error + QStringLiteral("暂不同步。"));
}

bool SyncCommands::switchOn(const QString &folder)
{
    QString error;
    if (!m_database.isOpen()) {
        showError(m_window, QStringLiteral("记事数据库没有打开，无法同步。"));
        return false;
    }
    // The folder is saved before starting; if the start fails, it is cleared again below.
    if (!m_settings.writeSyncFolder(folder, &error)) {
        showError(m_window, error);
        return false;
    }
    // A 0 to 0 busy range until the first progress report. The 500 ms minimum duration keeps a
    // quick fill from flashing a dialog.
    m_progress = new QProgressDialog(QStringLiteral("正在把记事写入同步文件夹…"), QString(), 0, 0, m_window);
    m_progress->setObjectName(QStringLiteral("SyncProgress"));
    m_progress->setAccessibleName(QStringLiteral("同步文件夹进度"));
    m_progress->setWindowTitle(ApplicationTitle);
    m_progress->setMinimumDuration(500);
    if (!m_folder->start(folder, true, &error)) {
        // The filled signal will not come after a failed start, so the dialog is deleted here.
        delete m_progress;
        m_progress = nullptr;
        m_settings.writeSyncFolder(QString());
        showError(m_window, error);
        return false;
    }
    return true;
}

void SyncCommands::chooseFolder()
{
    // While sync is on: Yes switches it off, No goes on to choose another folder, and Cancel does
    // nothing.
    if (m_folder->isOn()) {
        const Message question{
            ApplicationTitle,
            QStringLiteral("记事正同步到文件夹“%1”。\n要关闭同步吗？（选“否”可以换一个文件夹。）")
                .arg(QDir::toNativeSeparators(m_folder->folder())),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel};
        const QMessageBox::StandardButton answer = dialogs().message(m_window, question);
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes) {
            m_folder->stop();
            QString error;
            if (!m_settings.writeSyncFolder(QString(), &error))
                showError(m_window, error);
            showStatus(QStringLiteral("同步文件夹已关闭。"));
            return;
        }
    }
    const QString chosen = dialogs().syncFolder(m_window, m_folder->folder());
    if (chosen.isEmpty())
        return;
    // The chosen path is made absolute and cleaned before it is saved.
    switchOn(QDir::cleanPath(QFileInfo(chosen).absoluteFilePath()));
}

void SyncCommands::exportCalendar(const std::vector<NotePlace> &shownPlaces, const QString &shownName)
{
    const Message question{ApplicationTitle,
                           QStringLiteral("导出全部记事吗？\n选“否”只导出%1的记事。").arg(shownName),
                           QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel};
    const QMessageBox::StandardButton answer =
        shownPlaces.empty() ? QMessageBox::Yes : dialogs().message(m_window, question);
    if (answer == QMessageBox::Cancel)
        return;
    const bool all = answer == QMessageBox::Yes;
    const QString file = dialogs().calendarFile(m_window, all ? QStringLiteral("Qelvio记事.ics")
                                                              : shownName + QStringLiteral(".ics"));
    if (file.isEmpty())
        return;
    QByteArray text;
    int count = 0;
    QString failure;
    // Captures by reference and turns a StoreError into failure text, so no exception leaves the
    // worker thread.
    const auto read = [&] {
        try {
            text = all ? exportAllNotes(m_database.fileName(), &count)
                       : exportNotes(m_database, shownPlaces, &count);
        } catch (const StoreError &error) {
            failure = QStringLiteral("记事未能读出：%1").arg(QString::fromUtf8(error.what()));
        }
    };
    if (all) {
        // The whole notebook is read through a connection of its own, off the window's
        // thread: a large one takes seconds, and the window keeps drawing meanwhile.
        QProgressDialog busy(QStringLiteral("正在导出全部记事…"), QString(), 0, 0, m_window);
        busy.setObjectName(QStringLiteral("ExportProgress"));
        busy.setWindowTitle(ApplicationTitle);
        busy.setWindowModality(Qt::WindowModal);
        busy.setMinimumDuration(500);
        std::unique_ptr<QThread> reader(QThread::create(read));
        QEventLoop wait;
        // Connected before start(), so a thread that finishes quickly still ends the loop.
        connect(reader.get(), &QThread::finished, &wait, &QEventLoop::quit);
        reader->start();
        // Paints and timers keep running but user input is dropped, so the window cannot act while
        // the notes are read.
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        // Makes sure the thread has fully ended before text and count are read and before the
        // unique_ptr deletes the thread.
        reader->wait();
    } else {
        read();
    }
    if (!failure.isEmpty()) {
        showError(m_window, failure);
        return;
    }
    QString error;
    // Nothing is written when reading failed. The file is replaced only with the complete text.
    if (!replaceFile(file, text, FileAccess::AsUsual, &error)) {
        showError(m_window, error);
        return;
    }
    showStatus(QStringLiteral("已导出 %1 条记事到“%2”。").arg(count).arg(QDir::toNativeSeparators(file)));
}

} // namespace qelvio::app
