/*
 * Turns one note (its place and value) into an iCalendar component and back, and merges two
 * versions of one note. Writing goes through componentOf: anniversaries become the VEVENT of the
 * anniversary export, tagged with the key extension, and every other kind becomes a VJOURNAL;
 * noteFileText wraps the component in a calendar. Reading goes from readNoteFile to readComponent,
 * which finds the place only through the key extension and rejects a component whose type does not
 * fit that place's kind. shownText is the common measure of content: emptiness, merging and the
 * containment checks all compare it, never the stored bytes.
 */
#include "sync/NoteFile.h"

#include "calendar/Anniversary.h"
#include "ical/Ical.h"
#include "notes/AnniversaryDocument.h"
#include "pages/richtext/RtfReader.h"
#include "pages/richtext/RtfWriter.h"
#include "reminders/AnniversaryIcs.h"
#include "support/NoteText.h"

#include <QTextCursor>
#include <QTextDocument>

namespace qelvio::sync {

using namespace qelvio::richtext;

namespace {

// The MIME type used both when the RTF is attached and when it is looked up again on reading; the
// two uses must stay equal or the RTF is never found.
constexpr const char *RtfType = "text/rtf";

// Blank surroundings are trimmed first, so a note that opens with empty lines still gets a
// SUMMARY; e.g. "\n\n  Buy milk \nmore" gives "Buy milk".
QString firstLine(const QString &text)
{
    const QString trimmed = support::trimBlank(text);
    return trimmed.section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace

// Empty bytes give an empty string without building a document; otherwise the text is whatever
// RtfReader::load makes of the bytes.
QString plainTextOf(const QByteArray &rich)
{
    if (rich.isEmpty())
        return {};
    QTextDocument document;
    RtfReader::load(document, rich);
    return document.toPlainText();
}

QString shownText(const NotePlace &place, const NoteValue &value)
{
    if (place.kind == NoteKind::Anniversary) {
        const store::AnniversaryRow &row = value.anniversary;
        // One without a day (a damaged row) has no event to be written as.
        if (support::trimBlank(row.title).isEmpty() || !QDate(row.year, row.month, row.day).isValid())
            return {};
        // The rule comes from the row through AnniversaryDocument::ruleOf and is put into words by
        // calendar::ruleText; with empty notes the result is just "title · rule", with no trailing
        // line break.
        const QString rule =
            QString::fromStdString(calendar::ruleText(notes::AnniversaryDocument::ruleOf(row)));
        const QString head = row.title + QStringLiteral(" · ") + rule;
        return row.notes.isEmpty() ? head : head + QLatin1Char('\n') + row.notes;
    }
    return place.isRich() ? plainTextOf(value.rich) : value.text;
}

bool isEmptyNote(const NotePlace &place, const NoteValue &value)
{
    // Whitespace-only text counts as empty, and so does an anniversary with a blank title or an
    // impossible date, because shownText returns nothing for it.
    return support::trimBlank(shownText(place, value)).isEmpty();
}

namespace {

icalcomponent *eventOf(const NotePlace &place, const NoteValue &value)
{
    notes::AnniversaryEntry entry{value.anniversary, notes::AnniversaryDocument::ruleOf(value.anniversary)};
    // The event's uid is replaced with the place's key so the file names the same anniversary as
    // its place; when the export returns null, no key is added and the caller gets null.
    entry.row.uid = place.key;
    icalcomponent *event = reminders::anniversaryics::eventOf(entry, QDate::currentDate());
    if (event)
        ical::addExtension(event, KeyProperty, place.text());
    return event;
}

icalcomponent *journalOf(const NotePlace &place, const NoteValue &value, const QString *knownText)
{
    icalcomponent *journal = icalcomponent_new(ICAL_VJOURNAL_COMPONENT);
    ical::addText(journal, ICAL_UID_PROPERTY, place.uid());
    icalcomponent_add_property(
        journal, icalproperty_new_dtstamp(icaltime_current_time_with_zone(icaltimezone_get_utc_timezone())));
    if (place.date().isValid())
        ical::setStartDate(journal, place.date());
    // knownText saves a second shownText, which for rich notes means parsing the RTF again.
    const QString text = knownText ? *knownText : shownText(place, value);
    ical::addText(journal, ICAL_SUMMARY_PROPERTY, firstLine(text));
    ical::addText(journal, ICAL_DESCRIPTION_PROPERTY, text);
    // Only bytes that really are RTF are attached; a rich value held as plain text travels only as
    // DESCRIPTION, and readComponent then takes that text back as the rich value.
    if (place.isRich() && RtfReader::isRtf(value.rich))
        ical::addBinaryAttachment(journal, value.rich, RtfType);
    ical::addExtension(journal, KeyProperty, place.text());
    if (!place.isRich())
        ical::addExtension(journal, ColourProperty, QString::number(value.colour));
    return journal;
}

} // namespace

icalcomponent *componentOf(const NotePlace &place, const NoteValue &value, const QString *text)
{
    return place.kind == NoteKind::Anniversary ? eventOf(place, value) : journalOf(place, value, text);
}

QByteArray noteFileText(const NotePlace &place, const NoteValue &value, const QString *text)
{
    ical::Component calendar = ical::newCalendar();
    // For a null component the file is an empty calendar, which readNoteFile rejects because it
    // finds no item in it.
    if (icalcomponent *component = componentOf(place, value, text))
        icalcomponent_add_component(calendar.get(), component);
    return ical::serialize(calendar.get());
}

std::optional<ReadNote> readComponent(icalcomponent *component, QString *error)
{
    bool hasKey = false;
    const QString key = ical::extensionText(component, KeyProperty, &hasKey);
    // The checks run in this order: key present, key parses to a place, component type fits the
    // place's kind; each failure writes *error, so error must not be null.
    if (!hasKey) {
        *error = QStringLiteral("没有 %1，不是 Qelvio 的记事。").arg(QLatin1String(KeyProperty));
        return std::nullopt;
    }
    const std::optional<NotePlace> place = NotePlace::parse(key);
    if (!place) {
        *error = QStringLiteral("%1“%2”不指向任何记事的位置。").arg(QLatin1String(KeyProperty), key);
        return std::nullopt;
    }
    const bool isEvent = icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT;
    if ((place->kind == NoteKind::Anniversary) != isEvent) {
        *error = QStringLiteral("%1“%2”与它所在的条目种类不符。").arg(QLatin1String(KeyProperty), key);
        return std::nullopt;
    }
    ReadNote note{*place, {}};
    if (isEvent) {
        const auto row = reminders::anniversaryics::readEvent(component, 1, error);
        if (!row)
            return std::nullopt;
        note.value.anniversary = *row;
        // The uid is taken from the key, not from the event, so the row always matches the place
        // it is filed under.
        note.value.anniversary.uid = place->key;
        return note;
    }
    icalcomponent *journal = component;
    const QString description = ical::text(journal, ICAL_DESCRIPTION_PROPERTY);
    if (place->isRich()) {
        bool hasRtf = false;
        const QByteArray rtf = ical::binaryAttachment(journal, RtfType, &hasRtf);
        // Another calendar program may change the text and keep our attachment as
        // it was: the text it shows is then the newer one.
        if (hasRtf && plainTextOf(rtf) == description)
            note.value.rich = rtf;
        else
            note.value.rich = description.toUtf8();
    } else {
        // One-line kinds keep only the first line of DESCRIPTION; any further lines that another
        // program added are dropped.
        note.value.text = description.section(QLatin1Char('\n'), 0, 0);
        bool colourOk = false;
        const qint64 colour = ical::extensionText(journal, ColourProperty).toLongLong(&colourOk);
        // A missing or non-numeric colour becomes 0; the value is parsed as 64-bit and then
        // narrowed to qint32.
        note.value.colour = colourOk ? qint32(colour) : 0;
    }
    return note;
}

std::optional<ReadNote> readNoteFile(const QByteArray &text, QString *error)
{
    const ical::Component calendar = ical::parseCalendar(text, error);
    if (!calendar)
        return std::nullopt;
    // Journals and events are counted together and exactly one is allowed; a file holding a
    // journal and an event fails with a count of 2.
    auto items = ical::children(calendar.get(), ICAL_VJOURNAL_COMPONENT);
    for (icalcomponent *event : ical::children(calendar.get(), ICAL_VEVENT_COMPONENT))
        items.push_back(event);
    if (items.size() != 1) {
        *error = QStringLiteral("文件应当只含一条记事（VJOURNAL）或一个纪念日（VEVENT），实有 %1 条。")
                     .arg(items.size());
        return std::nullopt;
    }
    return readComponent(items.front(), error);
}

NoteValue mergeTheirs(const NotePlace &place, const NoteValue &ours, const NoteValue &theirs)
{
    const QString line = QString::fromUtf8(OtherComputerLine);
    NoteValue merged = ours;
    // Ours keeps its title, dates and rule; only the notes grow, by the line and then their title,
    // rule and notes as shownText gives them.
    if (place.kind == NoteKind::Anniversary) {
        QString &notes = merged.anniversary.notes;
        if (!notes.isEmpty())
            notes += QLatin1Char('\n');
        notes += line + QLatin1Char('\n') + shownText(place, theirs);
        return merged;
    }
    if (!place.isRich()) {
        // Line kinds stay on one line: ours, a space, the marker line, a space, theirs.
        merged.text = ours.text + QLatin1Char(' ') + line + QLatin1Char(' ') + theirs.text;
        return merged;
    }
    QTextDocument document;
    RtfReader::load(document, ours.rich);
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    // With an empty document of ours the marker becomes the first paragraph, with no empty
    // paragraph before it.
    if (!document.isEmpty())
        cursor.insertBlock();
    cursor.insertText(line);
    cursor.insertBlock();
    RtfReader::insert(cursor, theirs.rich);
    merged.rich = RtfWriter::write(document);
    return merged;
}

int mergeCount(const QString &text)
{
    // SyncFolder compares these counts to tell a merge made by a sync program from an ordinary
    // edit.
    return int(text.count(QString::fromUtf8(OtherComputerLine)));
}

std::optional<QByteArray> mergeNoteFiles(const QByteArray &a, const QByteArray &b, QString *error)
{
    QString why;
    const std::optional<ReadNote> first = readNoteFile(a, &why);
    if (!first) {
        *error = QStringLiteral("第一个文件：%1").arg(why);
        return std::nullopt;
    }
    const std::optional<ReadNote> second = readNoteFile(b, &why);
    if (!second) {
        *error = QStringLiteral("第二个文件：%1").arg(why);
        return std::nullopt;
    }
    if (first->place != second->place) {
        *error = QStringLiteral("两个文件不是同一条记事（%1 与 %2）。")
                     .arg(first->place.text(), second->place.text());
        return std::nullopt;
    }
    const NotePlace &place = first->place;
    const QString textA = shownText(place, first->value);
    const QString textB = shownText(place, second->value);
    NoteValue merged;
    // Containment is checked on shown text, and equal texts keep the first file; e.g. A "x" and B
    // "x y" keep B, while A "x" and B "z" give A with B appended under the marker.
    if (textA.contains(textB))
        merged = first->value;
    else if (textB.contains(textA))
        merged = second->value;
    else
        merged = mergeTheirs(place, first->value, second->value);
    // The result is written anew, so it gets a fresh DTSTAMP, and an anniversary gets a fresh
    // export as well.
    return noteFileText(place, merged);
}

} // namespace qelvio::sync
