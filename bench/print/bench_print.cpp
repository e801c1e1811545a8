// A desk month to PDF as `qelvio --print-pdf` makes it: the month read from the notebook (42 rich
// notes, some too long for their cells), drawn at 1200 dots per inch and written. The goal is under
// 300 ms. Report the median of the repetitions:
//
//   bench_print --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
//
// The files go to $QELVIO_BENCH_DIR, or a temporary folder.
#include "pages/richtext/RtfWriter.h"
#include "print/PagePainting.h"
#include "print/PrintedPages.h"
#include "store/TDM.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>

using namespace qelvio::print;
using namespace qelvio::store;

namespace {

void MonthToPdf(benchmark::State &state)
{
    QTemporaryDir dir(qEnvironmentVariable("QELVIO_BENCH_DIR", QDir::tempPath()) +
                      QStringLiteral("/qelvio-bench-XXXXXX"));
    TDM database(dir.filePath(QStringLiteral("CalendarD.db")));
    std::array<QByteArray, TDM::CellCount> notes;
    for (int k = 0; k < TDM::CellCount; ++k) {
        QTextDocument document;
        QTextCursor cursor(&document);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        bold.setForeground(QColor(180, 30, 30));
        cursor.insertText(QStringLiteral("第%1格").arg(k), bold);
        cursor.insertText(QStringLiteral("：上午开会，下午写报告，晚上和家人一起吃饭。").repeated(k % 3 + 1),
                          QTextCharFormat());
        notes[std::size_t(k)] = qelvio::richtext::RtfWriter::write(document);
    }
    database.saveMonthCells(TDM::monthKey(2026, 10), notes);
    const QString file = dir.filePath(QStringLiteral("month.pdf"));
    for (auto _ : state) {
        QString error;
        if (!writePdf(gatherDeskMonth(database, 2026, 10), file, &error))
            state.SkipWithError(qPrintable(error));
    }
}
BENCHMARK(MonthToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
