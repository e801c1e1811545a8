#pragma once
// libical made safe to hold: components owned by unique pointers, a whole
// file parsed with its faults reported instead of silently skipped, and text
// in and out as UTF-8. Every other file of the program that reads or writes
// iCalendar goes through here.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <libical/ical.h>
#include <memory>
#include <vector>

namespace qelvio::ical {

struct ComponentFree
{
    void operator()(icalcomponent *component) const
    {
        if (component)
            icalcomponent_free(component);
    }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// The VCALENDAR of an iCalendar text. Null, with *error saying why in words
// for the user, when the text is not one calendar or libical found a fault
// in it (a broken line, a property it could not read): a file we cannot read
// whole is not read in part.
Component parseCalendar(const QByteArray &text, QString *error);

// The components of one kind directly inside a calendar, in file order; the
// calendar keeps owning them.
std::vector<icalcomponent *> children(icalcomponent *calendar, icalcomponent_kind kind);

// An empty VCALENDAR with VERSION:2.0 and the program's PRODID.
Component newCalendar();

// The text of a component with CRLF line ends and lines folded as the
// standard asks, ready to be written to a file.
QByteArray serialize(icalcomponent *component);

// The text value of the first property of a kind, or an empty string.
QString propertyText(icalcomponent *component, icalproperty_kind kind);

// The value of the first X- property of that name (such as "X-QELVIO-KEY"),
// or an empty string; `found` says whether there was one.
QString extensionText(icalcomponent *component, const char *name, bool *found = nullptr);
// Adds an X- property with a text value.
void addExtension(icalcomponent *component, const char *name, const QString &value);

// A text property (SUMMARY, DESCRIPTION, UID ...) added with its value as given:
// libical escapes commas, semicolons and line breaks on the way out.
void addText(icalcomponent *component, icalproperty_kind kind, const QString &value);
// The unescaped value of the first text property of a kind, or an empty string.
QString text(icalcomponent *component, icalproperty_kind kind);

// A day as an iCalendar DATE value, and the day of a DATE or DATE-TIME value as
// written (in its own zone).
icaltimetype dateValue(const QDate &date);
QDate dayOf(const icaltimetype &time);

// DTSTART;VALUE=DATE.
void setStartDate(icalcomponent *component, const QDate &date);
// The day of DTSTART as written (a date, or the date part of a date-time in its
// own zone); invalid when there is none.
QDate startDate(icalcomponent *component);

// ATTACH;FMTTYPE=<formatType>;ENCODING=BASE64;VALUE=BINARY with the bytes.
void addBinaryAttachment(icalcomponent *component, const QByteArray &bytes, const char *formatType);
// The bytes of the first inline (base64) attachment of that format type;
// `found` says whether there was one.
QByteArray binaryAttachment(icalcomponent *component, const char *formatType, bool *found = nullptr);

} // namespace qelvio::ical
