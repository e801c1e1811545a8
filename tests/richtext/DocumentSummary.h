// A comparable picture of a note document for the tests: its text and, per run of
// equal formatting, the kept character formats with defaults resolved.
#pragma once

#include <QList>
#include <QString>
#include <ostream>
#include <utility>

class QTextDocument;

struct RunSummary
{
    RunSummary(QString text = {}, QString family = {}, double points = 0, QString color = {},
               bool bold = false, bool italic = false, bool underline = false)
        : text(std::move(text)), family(std::move(family)), points(points), color(std::move(color)),
          bold(bold), italic(italic), underline(underline)
    {
    }

    QString text;
    QString family;
    double points = 0;
    QString color; // "#rrggbb", or empty for the default colour
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const RunSummary &) const = default;
};

void PrintTo(const RunSummary &run, std::ostream *out);

// Runs in document order; a paragraph break is its own run with text "\n" and no format.
QList<RunSummary> summarize(const QTextDocument &document);

// A document built from runs of the same shape ("\n" runs start a new paragraph).
void build(QTextDocument &document, const QList<RunSummary> &runs);
