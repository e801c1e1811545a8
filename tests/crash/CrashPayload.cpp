/*
 * Derives every value the crash child writes from a save's sequence number alone, and checks
 * stored rows against those values. saveFor() turns a sequence into a page and keys, perform()
 * writes the generated contents through the store, and rowsOf() names the rows that write touches.
 * storedSequence() reads a row back, takes the sequence from the " S=<n>;" marker of its first
 * non-empty value, regenerates that save's contents and throws unless every value matches exactly.
 */
#include "tests/crash/CrashPayload.h"

#include <QRegularExpression>
#include <stdexcept>

using namespace qelvio::store;

namespace crash {

namespace {

quint64 mix(quint64 value)
{
    // splitmix64: every bit of the input reaches every bit of the output.
    value += 0x9e3779b97f4a7c15ull;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ull;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebull;
    return value ^ (value >> 31);
}

quint64 mix(quint64 a, quint64 b)
{
    // Seeds one value from two numbers, such as a sequence with a part number or a sequence with a
    // line index.
    return mix(mix(a) ^ b);
}

// Chinese text as an editor writes it in code page 936: two \'hh escapes per
// character. Most cells hold a few words, some a paragraph, and a few a long
// text that spills over several database pages.
QByteArray filler(quint64 seed)
{
    // seed % 100 picks the length class: below 70 gives 0 to 23 characters, 70 to 97 gives 50 to
    // 399, and 98 or 99 gives 1500 to 4499; the bits from 8 up choose the length within the class.
    const quint64 choice = seed % 100;
    int characters = 0;
    if (choice < 70)
        characters = int((seed >> 8) % 24);
    else if (choice < 98)
        characters = 50 + int((seed >> 8) % 350);
    else
        characters = 1500 + int((seed >> 8) % 3000);
    QByteArray text;
    // lead runs from 0xb0 to 0xd7 and trail from 0xa1 to 0xfe, so each prints as two hex digits
    // and every character takes exactly eight bytes, as reserved here.
    text.reserve(characters * 8);
    quint64 state = seed;
    for (int i = 0; i < characters; ++i) {
        // state chains through mix() from the seed, so the text depends on the seed and nothing
        // else.
        state = mix(state);
        const int lead = 0xb0 + int(state % 0x28);
        const int trail = 0xa1 + int((state >> 8) % 0x5e);
        text += "\\'" + QByteArray::number(lead, 16) + "\\'" + QByteArray::number(trail, 16);
    }
    return text;
}

quint64 keyHash(const QString &key)
{
    // XORs each UTF-16 unit into the hash and multiplies; equal hashes for two keys still give
    // different texts, as the key itself is written before the filler.
    quint64 hash = 1469598103934665603ull;
    for (const QChar c : key)
        hash = (hash ^ c.unicode()) * 1099511628211ull;
    return hash;
}

QByteArray richText(const QString &key, quint64 sequence, int part)
{
    const QByteArray head =
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil"
        "\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n\\viewkind4\\uc1\\pard\\lang2052\\f0\\fs18 ";
    // The " S=<sequence>;" marker is what sequenceIn() finds. Parts run from 0 for desk cells, 100
    // for a day plan and 200 onward for year months, so each value of one save gets its own
    // filler.
    return head + "K=" + key.toUtf8() + " S=" + QByteArray::number(sequence) +
           "; P=" + QByteArray::number(part) + " " +
           filler(mix(sequence, quint64(part) * 1009 + keyHash(key))) + "\\par\r\n}\r\n";
}

quint64 sequenceIn(const QString &value)
{
    static const QRegularExpression pattern(QStringLiteral(" S=(\\d+);"));
    const QRegularExpressionMatch match = pattern.match(value);
    // No marker gives 0, and callers then compare what they read against the contents generated
    // for sequence 0.
    return match.hasMatch() ? match.captured(1).toULongLong() : 0;
}

quint64 sequenceIn(const QByteArray &value)
{
    // Only the first 400 bytes are searched; richText() puts the marker right after its fixed
    // header and the key.
    return sequenceIn(QString::fromLatin1(value.left(400)));
}

template <typename Container> quint64 firstSequence(const Container &values)
{
    // Only the first non-empty value supplies the sequence; callers compare the whole container
    // with that save's contents, so values from two different saves fail the check.
    for (const auto &value : values)
        if (!value.isEmpty())
            return sequenceIn(value);
    return 0;
}

[[noreturn]] void mismatch(const QString &row, quint64 sequence, const char *what)
{
    throw std::runtime_error(QStringLiteral("row %1 holds save %2 with wrong %3")
                                 .arg(row)
                                 .arg(sequence)
                                 .arg(QLatin1String(what))
                                 .toStdString());
}

template <typename Container> bool allEmpty(const Container &values)
{
    for (const auto &value : values)
        if (!value.isEmpty())
            return false;
    return true;
}

} // namespace

Save saveFor(quint64 sequence)
{
    const quint64 r = mix(sequence);
    Save save;
    save.sequence = sequence;
    // r % 100 splits the pages 60 desk, 12 general, 5 calendar, 13 memo and 10 year; a desk save
    // lands on one of 36 month keys and day 1 to 4 of that month, so keys repeat often.
    const int year = 2009 + int((r >> 8) % 3);
    const int month = 1 + int((r >> 16) % 12);
    const quint64 kind = r % 100;
    if (kind < 60) {
        save.page = Page::Desk;
        save.monthKey = TDM::monthKey(year, month);
        save.dayKey = TDM::dayKey(year, month, 1 + int((r >> 24) % 4));
    } else if (kind < 72) {
        save.page = Page::General;
        save.monthKey = TDM::monthKey(2010, 1 + int((r >> 16) % 6));
    } else if (kind < 77) {
        save.page = Page::Calendar;
    } else if (kind < 90) {
        save.page = Page::Memo;
        save.memoLine = 1 + int((r >> 8) % TDM::MemoLineCount);
    } else {
        save.page = Page::Year;
        save.year = 2008 + int((r >> 8) % 4);
    }
    return save;
}

std::array<QByteArray, TDM::CellCount> deskCells(const QString &monthKey, quint64 sequence)
{
    std::array<QByteArray, TDM::CellCount> cells;
    for (int i = 0; i < TDM::CellCount; ++i)
        cells[size_t(i)] = richText(monthKey, sequence, i);
    return cells;
}

QByteArray dayPlan(const QString &dayKey, quint64 sequence)
{
    return richText(dayKey, sequence, 100);
}

LineNotes lineNotes(const QString &key, quint64 sequence)
{
    LineNotes notes;
    for (int i = 0; i < 42; ++i) {
        const quint64 r = mix(sequence, quint64(i));
        // r % 40 cuts each text to between 20 and 59 characters.
        notes.texts[size_t(i)] =
            QStringLiteral("K=%1 S=%2; 第%3行 记事").arg(key).arg(sequence).arg(i + 1).left(int(20 + r % 40));
        // Some lines carry a system colour, whose top bit makes the value negative.
        notes.colours[size_t(i)] = qint32(quint32(r & 0x00ffffff) | (i % 9 == 0 ? 0x80000000u : 0u));
    }
    return notes;
}

QString memoText(int line, quint64 sequence)
{
    return QStringLiteral("K=memo%1 S=%2; 备忘 %3").arg(line).arg(sequence).arg(mix(sequence) % 100000);
}

std::array<QByteArray, TDM::MonthCount> yearNotes(int year, quint64 sequence)
{
    std::array<QByteArray, TDM::MonthCount> months;
    for (int i = 0; i < TDM::MonthCount; ++i)
        months[size_t(i)] = richText(QString::number(year), sequence, 200 + i);
    return months;
}

void perform(TDM &store, const Save &save)
{
    switch (save.page) {
    case Page::Desk:
        // Month cells and day plan go through one store call, matching the two rows rowsOf() lists
        // for a desk save.
        store.saveDeskPage(save.monthKey, deskCells(save.monthKey, save.sequence), save.dayKey,
                           dayPlan(save.dayKey, save.sequence));
        break;
    case Page::General:
        store.saveGeneralNotes(save.monthKey, lineNotes(save.monthKey, save.sequence));
        break;
    case Page::Calendar:
        store.saveCalendarNotes(lineNotes(QString::fromLatin1(TDM::CalendarPageKey), save.sequence));
        break;
    case Page::Memo:
        store.saveMemoLine(save.memoLine, memoText(save.memoLine, save.sequence));
        break;
    case Page::Year:
        store.saveYearNotes(save.year, yearNotes(save.year, save.sequence));
        break;
    }
}

QStringList rowsOf(const Save &save)
{
    switch (save.page) {
    case Page::Desk:
        return {QStringLiteral("month:") + save.monthKey, QStringLiteral("day:") + save.dayKey};
    case Page::General:
        return {QStringLiteral("general:") + save.monthKey};
    case Page::Calendar:
        return {QStringLiteral("calendar:")};
    case Page::Memo:
        return {QStringLiteral("memo:%1").arg(save.memoLine)};
    case Page::Year:
        return {QStringLiteral("year:%1").arg(save.year)};
    }
    return {};
}

quint64 storedSequence(TDM &store, const QString &row)
{
    // Row names are kind, colon, key; section from 1 takes everything after the first colon, and
    // "calendar:" leaves an empty key.
    const QString kind = row.section(QLatin1Char(':'), 0, 0);
    const QString key = row.section(QLatin1Char(':'), 1);
    if (kind == QLatin1String("month")) {
        const auto cells = store.loadMonthCells(key);
        if (allEmpty(cells))
            return 0;
        const quint64 sequence = firstSequence(cells);
        if (cells != deskCells(key, sequence))
            mismatch(row, sequence, "cells");
        return sequence;
    }
    if (kind == QLatin1String("day")) {
        const QByteArray plan = store.loadDayPlan(key);
        if (plan.isEmpty())
            return 0;
        const quint64 sequence = sequenceIn(plan);
        if (plan != dayPlan(key, sequence))
            mismatch(row, sequence, "day plan");
        return sequence;
    }
    if (kind == QLatin1String("general") || kind == QLatin1String("calendar")) {
        const bool calendar = kind == QLatin1String("calendar");
        const LineNotes notes = calendar ? store.loadCalendarNotes() : store.loadGeneralNotes(key);
        // An all-default LineNotes counts as never written.
        if (notes == LineNotes{})
            return 0;
        const quint64 sequence = firstSequence(notes.texts);
        // Texts and colours live in two tables; one save writes both.
        if (notes != lineNotes(calendar ? QString::fromLatin1(TDM::CalendarPageKey) : key, sequence))
            mismatch(row, sequence, "texts or colours");
        return sequence;
    }
    if (kind == QLatin1String("memo")) {
        const int line = key.toInt();
        const QString text = store.loadMemo()[size_t(line - 1)];
        if (text.isEmpty())
            return 0;
        const quint64 sequence = sequenceIn(text);
        if (text != memoText(line, sequence))
            mismatch(row, sequence, "memo text");
        return sequence;
    }
    if (kind == QLatin1String("year")) {
        const int year = key.toInt();
        const auto months = store.loadYearNotes(year);
        if (allEmpty(months))
            return 0;
        const quint64 sequence = firstSequence(months);
        if (months != yearNotes(year, sequence))
            mismatch(row, sequence, "months");
        return sequence;
    }
    throw std::runtime_error("unknown row " + row.toStdString());
}

} // namespace crash
