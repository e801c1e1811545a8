/*
 * Wraps libical for reading and writing calendars. parseCalendar checks the text, parses it into a
 * Component, and turns the error properties libical leaves in the tree into a message. The other
 * helpers read and add properties on raw component pointers: text values, X- extensions, all-day
 * start dates and base64 inline attachments. Properties added with icalcomponent_add_property
 * belong to the component they are added to.
 */
#include "ical/Ical.h"

#include <cstring>

namespace qelvio::ical {

namespace {

// libical reports what it could not read as X-LIC-ERROR properties left in
// the parsed tree rather than as a failure.
QString firstParseFault(icalcomponent *component)
{
    // Searches depth-first: this component's own X-LIC-ERROR first, then each child in order, and
    // the first fault wins. An error property with no text gives "?", so the fault is non-empty
    // and the file is still refused.
    for (icalproperty *error = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY); error;
         error = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY)) {
        if (const char *text = icalproperty_get_xlicerror(error))
            return QString::fromUtf8(text);
        return QStringLiteral("?");
    }
    for (icalcomponent *child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        const QString fault = firstParseFault(child);
        if (!fault.isEmpty())
            return fault;
    }
    return {};
}

} // namespace

Component parseCalendar(const QByteArray &text, QString *error)
{
    // The empty Component returned here tests false, as a failed parse does.
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return Component();
    };
    // The parser reads a C string, which stops at the first NUL, so anything after it would be
    // silently dropped.
    if (text.contains('\0'))
        return fail(QStringLiteral("文件不是 iCalendar 文本（含有二进制内容）。"));
    // Trimming lets leading blank lines and whitespace pass.
    if (!text.trimmed().startsWith("BEGIN:VCALENDAR"))
        return fail(QStringLiteral("文件不是 iCalendar 日历（没有以 BEGIN:VCALENDAR 开头）。"));
    Component calendar(icalparser_parse_string(text.constData()));
    // Resets libical's global error state so a parse error does not linger into later calls.
    icalerror_clear_errno();
    if (!calendar)
        return fail(QStringLiteral("文件无法按 iCalendar 格式读取。"));
    // A file holding several calendars comes back wrapped in an XROOT.
    if (icalcomponent_isa(calendar.get()) != ICAL_VCALENDAR_COMPONENT)
        return fail(QStringLiteral("文件应当只含一个日历（VCALENDAR）。"));
    const QString fault = firstParseFault(calendar.get());
    if (!fault.isEmpty())
        return fail(QStringLiteral("文件有无法读取的内容：%1").arg(fault));
    return calendar;
}

std::vector<icalcomponent *> children(icalcomponent *calendar, icalcomponent_kind kind)
{
    std::vector<icalcomponent *> found;
    // Collects the children of the given kind in document order. The calendar still owns them.
    for (icalcomponent *child = icalcomponent_get_first_component(calendar, kind); child;
         child = icalcomponent_get_next_component(calendar, kind))
        found.push_back(child);
    return found;
}

Component newCalendar()
{
    Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Qelvio//Qelvio//ZH"));
    return calendar;
}

QByteArray serialize(icalcomponent *component)
{
    // The string belongs to libical's ring buffer; copy it at once.
    const char *text = icalcomponent_as_ical_string(component);
    return text ? QByteArray(text) : QByteArray();
}

QString propertyText(icalcomponent *component, icalproperty_kind kind)
{
    icalproperty *property = icalcomponent_get_first_property(component, kind);
    if (!property)
        return {};
    const char *text = icalproperty_get_value_as_string(property);
    return text ? QString::fromUtf8(text) : QString();
}

QString extensionText(icalcomponent *component, const char *name, bool *found)
{
    if (found)
        *found = false;
    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_X_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_X_PROPERTY)) {
        const char *propertyName = icalproperty_get_x_name(property);
        // Names are compared case-insensitively and the first match wins. found separates a
        // present empty value, as in "X-FOO:", from an absent one.
        if (propertyName && qstricmp(propertyName, name) == 0) {
            if (found)
                *found = true;
            const char *text = icalproperty_get_x(property);
            return text ? QString::fromUtf8(text) : QString();
        }
    }
    return {};
}

void addExtension(icalcomponent *component, const char *name, const QString &value)
{
    icalproperty *property = icalproperty_new_x(value.toUtf8().constData());
    icalproperty_set_x_name(property, name);
    icalcomponent_add_property(component, property);
}

void addText(icalcomponent *component, icalproperty_kind kind, const QString &value)
{
    icalproperty *property = icalproperty_new(kind);
    icalproperty_set_value(property, icalvalue_new_text(value.toUtf8().constData()));
    icalcomponent_add_property(component, property);
}

QString text(icalcomponent *component, icalproperty_kind kind)
{
    icalproperty *property = icalcomponent_get_first_property(component, kind);
    if (!property)
        return {};
    icalvalue *value = icalproperty_get_value(property);
    // A TEXT value comes back through icalvalue_get_text; any other value type falls back to its
    // string form.
    if (!value || icalvalue_isa(value) != ICAL_TEXT_VALUE)
        return propertyText(component, kind);
    const char *text = icalvalue_get_text(value);
    return text ? QString::fromUtf8(text) : QString();
}

icaltimetype dateValue(const QDate &date)
{
    icaltimetype time = icaltime_null_date();
    time.year = date.year();
    time.month = date.month();
    time.day = date.day();
    // is_date makes the value a date with no time of day.
    time.is_date = 1;
    return time;
}

QDate dayOf(const icaltimetype &time)
{
    // Fields are not checked; impossible ones give an invalid QDate.
    return QDate(time.year, time.month, time.day);
}

void setStartDate(icalcomponent *component, const QDate &date)
{
    icalproperty *property = icalproperty_new_dtstart(dateValue(date));
    icalproperty_add_parameter(property, icalparameter_new_value(ICAL_VALUE_DATE));
    icalcomponent_add_property(component, property);
}

QDate startDate(icalcomponent *component)
{
    icalproperty *property = icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY);
    if (!property)
        return {};
    // A missing or null DTSTART gives an invalid QDate; a date-time start gives its calendar day,
    // with the time and zone dropped.
    const struct icaltimetype time = icalproperty_get_dtstart(property);
    if (icaltime_is_null_time(time))
        return {};
    return dayOf(time);
}

void addBinaryAttachment(icalcomponent *component, const QByteArray &bytes, const char *formatType)
{
    // libical keeps an inline attachment as its encoded text.
    const QByteArray encoded = bytes.toBase64();
    icalattach *attach = icalattach_new_from_data(encoded.constData(), nullptr, nullptr);
    icalproperty *property = icalproperty_new_attach(attach);
    // The property holds its own reference to the attachment, so this one is released.
    icalattach_unref(attach);
    icalproperty_add_parameter(property, icalparameter_new_fmttype(formatType));
    icalproperty_add_parameter(property, icalparameter_new_encoding(ICAL_ENCODING_BASE64));
    icalproperty_add_parameter(property, icalparameter_new_value(ICAL_VALUE_BINARY));
    icalcomponent_add_property(component, property);
}

QByteArray binaryAttachment(icalcomponent *component, const char *formatType, bool *found)
{
    if (found)
        *found = false;
    // Skips attachments whose FMTTYPE is missing or differs (ignoring case), URL attachments,
    // attachments without data, and attachments whose base64 does not decode. The first one that
    // decodes is returned. With none, the result is empty and found is false, which sets it apart
    // from an empty attachment.
    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_ATTACH_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_ATTACH_PROPERTY)) {
        icalparameter *type = icalproperty_get_first_parameter(property, ICAL_FMTTYPE_PARAMETER);
        const char *typeText = type ? icalparameter_get_fmttype(type) : nullptr;
        if (!typeText || qstricmp(typeText, formatType) != 0)
            continue;
        icalattach *attach = icalproperty_get_attach(property);
        if (!attach || icalattach_get_is_url(attach))
            continue;
        const char *data = reinterpret_cast<const char *>(icalattach_get_data(attach));
        if (!data)
            continue;
        const auto decoded =
            QByteArray::fromBase64Encoding(QByteArray(data), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            continue;
        if (found)
            *found = true;
        return *decoded;
    }
    return {};
}

} // namespace qelvio::ical
