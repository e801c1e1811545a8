/*
 * Installs the plain-text reader for rich-text notes on TDM, then builds the search index only
 * when the database is open and says it needs one. The build runs under an application-modal
 * progress dialog that has no cancel button and appears only once the delay has passed. A
 * StoreError closes the dialog and is shown as an error message.
 */
#include "app/SearchIndexBuild.h"

#include "pages/richtext/RtfReader.h"
#include "store/TDM.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QProgressDialog>

namespace qelvio::app::searchindexbuild {

using namespace qelvio::store;

namespace {

// How long the build runs before its progress is shown.
constexpr int ShowAfterMilliseconds = 800;

} // namespace

void buildWhenNeeded(TDM &database)
{
    // This runs before the early return, so the reader is installed on every call, even when no
    // build follows.
    TDM::setPlainTextReader(&qelvio::richtext::RtfReader::plainText);
    if (!database.isOpen() || !database.searchIndexNeedsBuilding())
        return;
    // A range of 0 to 0 shows a busy bar until the first callback supplies a total.
    QProgressDialog progress(QStringLiteral("正在为全部记事建立搜索索引，只需这一次…"), QString(), 0, 0);
    progress.setWindowTitle(QStringLiteral("建立搜索索引"));
    progress.setAccessibleName(QStringLiteral("建立搜索索引"));
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(ShowAfterMilliseconds);
    progress.setWindowModality(Qt::ApplicationModal);
    try {
        // Each call sets the maximum before the value, so a report of 40 done out of 200 shows
        // 20%.
        database.buildSearchIndex([&progress](int done, int total) {
            progress.setMaximum(total);
            progress.setValue(done);
        });
    } catch (const StoreError &error) {
        progress.close();
        qelvio::widgets::showError(nullptr,
                                   QStringLiteral("搜索索引未能建立，记事不受影响，下次启动时将再试（%1）。")
                                       .arg(QString::fromUtf8(error.what())));
    }
}

} // namespace qelvio::app::searchindexbuild
