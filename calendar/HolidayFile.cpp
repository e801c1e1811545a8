/*
 * Reads a holiday arrangement notice (days off "休" and swapped working days "班") in either a JSON
 * object form or a tab-separated form, checks every day, and yields sorted YearArrangements or a
 * Chinese message saying why the file was refused. readHolidayFile reads the bytes under a size
 * cap and readHolidayText picks the form by the first non-space character. Both forms pass each
 * day through checkDay and hand the lot to finish, which sorts, drops repeats and checks each
 * year. mergeArrangements replaces whole stored years by imported ones, holidayTsvText writes the
 * tab-separated form that readHolidayTsv reads back, and countDays with describeYear summarise
 * each year.
 */
#include "calendar/HolidayFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace qelvio::calendar {

namespace {

// Prefix of every refusal made by refused(); the open and read errors of readHolidayFile are built
// without it, except the size limit.
constexpr const char *NotAHolidayFile = "不是放假安排文件：";

// Holiday names end up in a tab-separated line and in a calendar cell.
constexpr std::size_t MaxNameBytes = 60;

// JSON nesting the parser follows before it gives up; the form needs three levels.
constexpr int MaxJsonDepth = 64;

// Only error is filled; ok is left as HolidayFile's default, so callers return this directly as
// the failure.
HolidayFile refused(const std::string &why)
{
    HolidayFile file;
    file.error = NotAHolidayFile + why;
    return file;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool isUtf8(std::string_view text)
{
    // Lead bytes C0, C1 and F5..FF are refused outright: C0 and C1 could only start overlong
    // two-byte forms, and F5..FF would go past U+10FFFF.
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        std::size_t length;
        char32_t code;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut short by the end of the text is refused before any continuation byte is
        // read.
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // E0 80 80 decodes to 0, below 0x800, so it is refused as overlong; ED A0 80 decodes to
        // 0xD800 and is refused as a surrogate.
        if ((length == 3 && code < 0x800) || (length == 4 && code < 0x10000) || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// Removes at most one mark; readHolidayText only strips it to look ahead, and each reader strips
// it again from the text it receives.
std::string_view withoutByteOrderMark(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    return text;
}

std::string twoDigits(int value)
{
    // Meant for month and day, which are 1..31 here; a value of 100 or more would not fit two
    // characters.
    return std::string(1, char('0' + value / 10)) + char('0' + value % 10);
}

std::string isoDate(const CivilDate &date)
{
    // The year is not padded, so the result matches what parseIsoDate reads back only for
    // four-digit years.
    return std::to_string(date.year) + "-" + twoDigits(date.month) + "-" + twoDigits(date.day);
}

// "YYYY-MM-DD", zero-padded, a real date within the years arrangements may name.
bool parseIsoDate(std::string_view text, CivilDate *date)
{
    // The length and dash positions are checked first so every index used by number() lies inside
    // the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    auto number = [&](std::size_t from, std::size_t length, int *value) {
        // The digit check refuses signs that from_chars would take: "2027--1-05" has the right
        // length and dashes, but "-1" is not two digits.
        for (std::size_t i = from; i < from + length; ++i)
            if (text[i] < '0' || text[i] > '9')
                return false;
        return std::from_chars(text.data() + from, text.data() + from + length, *value).ec == std::errc();
    };
    if (!number(0, 4, &date->year) || !number(5, 2, &date->month) || !number(8, 2, &date->day))
        return false;
    // A real calendar date is required as well as the year range, so 2027-02-30 is refused here.
    return date->year >= FirstArrangementYear && date->year <= LastArrangementYear &&
           isValidGregorianDate(date->year, date->month, date->day);
}

// Only spaces are dropped, not tabs, since tabs separate the tab-separated columns and never
// survive into a field.
std::string trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text);
}

// A day as the file gives it, with where it stands for the messages ("第 3 行").
struct ListedDay
{
    // Where the day stands in the file, such as "第 3 行" or "days 第 2 项"; every message about the
    // day starts with it.
    std::string place;
    // The date as written, kept raw so a message can quote it even when it does not parse.
    std::string date;
    Arrangement kind = Arrangement::None;
    std::string name;
};

// Keeps the place beside the checked day so finish can name both places when a date appears twice.
struct CheckedDay
{
    std::string place;
    NoticeDay day;
};

// The checks every day of either form passes; an empty text when it does. Spaces around a
// name are dropped, so a name reads back the same from the kept form.
std::string checkDay(ListedDay listed, NoticeDay *day)
{
    // Trimmed before the checks, so emptiness and length are judged on the name that will be kept.
    listed.name = trimmed(listed.name);
    if (!parseIsoDate(listed.date, &day->date))
        return listed.place + "的日期“" + listed.date + "”无效（应为 " +
               std::to_string(FirstArrangementYear) + ".." + std::to_string(LastArrangementYear) +
               " 年间的 YYYY-MM-DD）";
    if (listed.name.empty())
        return listed.place + "没有节日名称";
    // Counted in bytes: 60 bytes hold 20 characters of three bytes each, the usual size of Chinese
    // characters in UTF-8.
    if (listed.name.size() > MaxNameBytes)
        return listed.place + "的节日名称太长";
    // Refuses tab, newline and other control bytes, which would break the one-line-per-day form
    // holidayTsvText writes.
    for (const char c : listed.name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return listed.place + "的节日名称含有控制字符";
    // Weekday 0 is Sunday and 6 is Saturday; a "班" day must be one of them, because only weekend
    // days are swapped into working days.
    const int weekday = gregorianWeekday(day->date);
    if (listed.kind == Arrangement::WorkDay && weekday != 0 && weekday != 6)
        return listed.place + "：" + listed.date + " 是星期" + weekdayName(weekday) +
               "，不会是调休上班的“班”（只有周六、周日调成班）";
    // The date was already written by parseIsoDate; kind and name are set only once every check
    // has passed.
    day->kind = listed.kind;
    day->holiday = listed.name;
    return {};
}

// Sorts the days, refuses a date given twice with different kinds (the same day given twice
// alike counts once), and checks that every year has a day off: a year of only 班 days is a
// cut-off file, not a notice.
HolidayFile finish(std::vector<CheckedDay> checked, std::vector<int> years)
{
    // Checked first so a file listing no days is refused with its own message rather than by the
    // per-year check.
    if (checked.empty())
        return refused("没有列出任何放假日");
    // Stable, so days of the same date stay in file order and the message for a conflicting pair
    // names the earlier place first.
    std::stable_sort(checked.begin(), checked.end(),
                     [](const CheckedDay &a, const CheckedDay &b) { return a.day.date < b.day.date; });
    HolidayFile file;
    for (std::size_t i = 0; i < checked.size(); ++i) {
        // A date repeated with the same kind is dropped, keeping the first entry and its name.
        if (i > 0 && checked[i].day.date == checked[i - 1].day.date) {
            if (checked[i].day.kind != checked[i - 1].day.kind)
                return refused(isoDate(checked[i].day.date) + " 列了两次，" + checked[i - 1].place + "为“" +
                               arrangementMark(checked[i - 1].day.kind) + "”，" + checked[i].place + "为“" +
                               arrangementMark(checked[i].day.kind) + "”");
            continue;
        }
        file.arrangements.days.push_back(checked[i].day);
    }
    // The tab-separated reader pushes one year per day, so duplicates are removed here and
    // countDays gets one entry per year.
    std::sort(years.begin(), years.end());
    years.erase(std::unique(years.begin(), years.end()), years.end());
    // A year whose days are all "班" counts 0 days off and makes the whole file refused.
    for (const YearCount &count : countDays({years, file.arrangements.days}))
        if (count.daysOff == 0)
            return refused(std::to_string(count.year) + " 年的安排里没有一个休息日");
    file.arrangements.years = std::move(years);
    file.ok = true;
    return file;
}

// ---- JSON: the strict grammar of RFC 8259, enough of it to hold a whole file in memory.

struct Json
{
    // A node of the parsed JSON tree; which fields carry meaning depends on type.
    enum class Type { Null, Boolean, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    // For a number this is the text exactly as written, so wholeNumber can refuse a fraction or an
    // exponent.
    std::string text;              // a string's value, a number's digits
    std::vector<std::string> keys; // an object's member names, in order
    // For an object, items[i] is the value of keys[i]; the two vectors are always pushed together.
    std::vector<Json> items;       // an array's items, an object's member values

    // A linear search; the parser refuses repeated names, so the first match is the only one.
    const Json *member(std::string_view key) const
    {
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key)
                return &items[i];
        return nullptr;
    }
};

class JsonParser
{
  public:
    // Holds only a view: the text must outlive the parser and the error is built from it.
    explicit JsonParser(std::string_view text) : m_text(text) {}

    // False with error() set when the text is not one JSON value.
    bool parse(Json *value)
    {
        skipSpace();
        if (!parseValue(value, 0))
            return false;
        skipSpace();
        // Anything but whitespace after the single value is refused, for example "{} {}".
        if (m_at != m_text.size())
            return fail("JSON 值之后还有多余的内容");
        return true;
    }

    const std::string &error() const { return m_error; }

  private:
    // Counts lines and columns up to m_at; bytes of the form 10xxxxxx are skipped, so a Chinese
    // character is one column. Always returns false so callers can write return fail(...).
    bool fail(const std::string &what)
    {
        int line = 1, column = 1;
        for (std::size_t i = 0; i < m_at && i < m_text.size(); ++i) {
            if (m_text[i] == '\n') {
                ++line;
                column = 1;
            } else if ((static_cast<unsigned char>(m_text[i]) & 0xC0) != 0x80) {
                ++column;
            }
        }
        m_error = "JSON 第 " + std::to_string(line) + " 行第 " + std::to_string(column) + " 列：" + what;
        return false;
    }

    bool atEnd() const { return m_at >= m_text.size(); }
    // No bounds check of its own; every caller tests atEnd first.
    char peek() const { return m_text[m_at]; }

    void skipSpace()
    {
        // Exactly the four whitespace characters RFC 8259 allows; any other byte, such as a form
        // feed, is an error.
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++m_at;
    }

    bool unexpected()
    {
        if (atEnd())
            return fail("文件意外结束");
        const unsigned char c = static_cast<unsigned char>(peek());
        // Printable ASCII is quoted in the message; any other byte gets a generic text, so a
        // partial UTF-8 sequence is never put into the message.
        if (c >= 0x21 && c < 0x7F)
            return fail(std::string("不应出现“") + char(c) + "”");
        return fail("不应出现的字符");
    }

    // substr clamps at the end of the text, so a truncated word such as "tru" simply compares
    // unequal.
    bool literal(std::string_view word)
    {
        if (m_text.substr(m_at, word.size()) != word)
            return fail("无效的值（应为 true、false 或 null）");
        m_at += word.size();
        return true;
    }

    bool parseValue(Json *value, int depth)
    {
        // Depth grows by one for each nested array or object, which bounds the recursion of
        // parseValue.
        if (depth > MaxJsonDepth)
            return fail("嵌套太深");
        if (atEnd())
            return unexpected();
        switch (peek()) {
        case '{':
            return parseObject(value, depth);
        case '[':
            return parseArray(value, depth);
        case '"':
            value->type = Json::Type::String;
            return parseString(&value->text);
        // The type is set before the word is checked; a failed check fails the whole parse, so the
        // half-set value is never used.
        case 't':
            value->type = Json::Type::Boolean;
            value->boolean = true;
            return literal("true");
        case 'f':
            value->type = Json::Type::Boolean;
            return literal("false");
        // null leaves the value at its default type, Null.
        case 'n':
            return literal("null");
        default:
            if (peek() == '-' || (peek() >= '0' && peek() <= '9'))
                return parseNumber(value);
            return unexpected();
        }
    }

    bool parseObject(Json *value, int depth)
    {
        value->type = Json::Type::Object;
        ++m_at; // {
        skipSpace();
        if (!atEnd() && peek() == '}') {
            ++m_at;
            return true;
        }
        // A set, not a search of the names so far: an object of many members must not take
        // quadratic time.
        std::set<std::string> names;
        for (;;) {
            skipSpace();
            // After a comma the next token must be a quoted name, so a trailing comma such as
            // {"a":1,} is refused here.
            if (atEnd() || peek() != '"')
                return atEnd() ? unexpected() : fail("应为带引号的成员名");
            std::string key;
            if (!parseString(&key))
                return false;
            if (!names.insert(key).second)
                return fail("成员“" + key + "”出现了两次");
            skipSpace();
            if (atEnd() || peek() != ':')
                return atEnd() ? unexpected() : fail("成员名之后应为“:”");
            ++m_at;
            skipSpace();
            Json item;
            if (!parseValue(&item, depth + 1))
                return false;
            value->keys.push_back(std::move(key));
            value->items.push_back(std::move(item));
            skipSpace();
            if (atEnd())
                return unexpected();
            if (peek() == '}') {
                ++m_at;
                return true;
            }
            if (peek() != ',')
                return fail("应为“,”或“}”");
            ++m_at;
        }
    }

    bool parseArray(Json *value, int depth)
    {
        value->type = Json::Type::Array;
        ++m_at; // [
        skipSpace();
        if (!atEnd() && peek() == ']') {
            ++m_at;
            return true;
        }
        // After a comma parseValue sees the closing bracket and reports it as unexpected, which
        // refuses a trailing comma such as [1,].
        for (;;) {
            skipSpace();
            Json item;
            if (!parseValue(&item, depth + 1))
                return false;
            value->items.push_back(std::move(item));
            skipSpace();
            if (atEnd())
                return unexpected();
            if (peek() == ']') {
                ++m_at;
                return true;
            }
            if (peek() != ',')
                return fail("应为“,”或“]”");
            ++m_at;
        }
    }

    bool hexQuad(char32_t *code)
    {
        if (m_at + 4 > m_text.size())
            return fail("\\u 之后应有四位十六进制数");
        unsigned value = 0;
        // The end check demands exactly four hex digits; a shorter run such as "12g4" stops early
        // and fails.
        const auto [end, error] = std::from_chars(m_text.data() + m_at, m_text.data() + m_at + 4, value, 16);
        if (error != std::errc() || end != m_text.data() + m_at + 4)
            return fail("\\u 之后应有四位十六进制数");
        m_at += 4;
        *code = value;
        return true;
    }

    // Encodes a code point up to 0x10FFFF; parseString only passes single escapes up to 0xFFFF or
    // a combined surrogate pair.
    static void appendUtf8(std::string *out, char32_t code)
    {
        if (code < 0x80) {
            *out += char(code);
        } else if (code < 0x800) {
            *out += char(0xC0 | (code >> 6));
            *out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            *out += char(0xE0 | (code >> 12));
            *out += char(0x80 | ((code >> 6) & 0x3F));
            *out += char(0x80 | (code & 0x3F));
        } else {
            *out += char(0xF0 | (code >> 18));
            *out += char(0x80 | ((code >> 12) & 0x3F));
            *out += char(0x80 | ((code >> 6) & 0x3F));
            *out += char(0x80 | (code & 0x3F));
        }
    }

    // The text is valid UTF-8 already; what is left to check are escapes and control characters.
    bool parseString(std::string *out)
    {
        ++m_at; // "
        for (;;) {
            if (atEnd())
                return fail("字符串没有结束");
            const char c = peek();
            if (c == '"') {
                ++m_at;
                return true;
            }
            // Raw bytes below 0x20 are refused; only an escape can put one into the string, and
            // checkDay refuses those in names.
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("字符串里有控制字符");
            if (c != '\\') {
                *out += c;
                ++m_at;
                continue;
            }
            ++m_at;
            if (atEnd())
                return fail("字符串没有结束");
            const char escape = peek();
            ++m_at;
            switch (escape) {
            case '"':
            case '\\':
            case '/':
                *out += escape;
                break;
            case 'b':
                *out += '\b';
                break;
            case 'f':
                *out += '\f';
                break;
            case 'n':
                *out += '\n';
                break;
            case 'r':
                *out += '\r';
                break;
            case 't':
                *out += '\t';
                break;
            case 'u': {
                char32_t code;
                if (!hexQuad(&code))
                    return false;
                if (code >= 0xDC00 && code <= 0xDFFF)
                    return fail("\\u 转义是半个代理对");
                if (code >= 0xD800 && code <= 0xDBFF) {
                    char32_t low;
                    if (m_text.substr(m_at, 2) != "\\u")
                        return fail("\\u 转义是半个代理对");
                    m_at += 2;
                    if (!hexQuad(&low))
                        return false;
                    if (low < 0xDC00 || low > 0xDFFF)
                        return fail("\\u 转义是半个代理对");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, code);
                break;
            }
            default:
                // Steps back so the reported column points at the bad escape character rather than
                // past it.
                --m_at;
                return fail("无效的转义“\\" + std::string(1, escape) + "”");
            }
        }
    }

    // Checks the RFC 8259 number grammar and keeps the text; no value is computed here.
    bool parseNumber(Json *value)
    {
        const std::size_t start = m_at;
        auto digits = [this] {
            const std::size_t from = m_at;
            while (!atEnd() && peek() >= '0' && peek() <= '9')
                ++m_at;
            return m_at - from;
        };
        if (peek() == '-')
            ++m_at;
        // A leading zero takes no further digits: in [01] the parser stops after "0" and then
        // fails on the unexpected "1".
        if (!atEnd() && peek() == '0')
            ++m_at;
        else if (digits() == 0)
            return fail("无效的数字");
        if (!atEnd() && peek() == '.') {
            ++m_at;
            if (digits() == 0)
                return fail("无效的数字");
        }
        if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
            ++m_at;
            if (!atEnd() && (peek() == '+' || peek() == '-'))
                ++m_at;
            if (digits() == 0)
                return fail("无效的数字");
        }
        value->type = Json::Type::Number;
        value->text = std::string(m_text.substr(start, m_at - start));
        return true;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
    std::string m_error;
};

// A JSON number that is a whole number in int's range, written without fraction or exponent.
bool wholeNumber(const Json &value, int *number)
{
    // from_chars into int refuses "2027.0" and "2.027e3" by the end check and values outside int's
    // range by its error code.
    if (value.type != Json::Type::Number)
        return false;
    const std::string &text = value.text;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *number);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

HolidayFile readHolidayText(std::string_view text)
{
    // The mark is skipped only to find the first character; the text goes on whole because each
    // reader strips it itself.
    const std::string_view body = withoutByteOrderMark(text);
    const std::size_t first = body.find_first_not_of(" \t\r\n");
    // A line of the tab-separated form starts with a date or "#", never "{" or "[", so this one
    // character settles the form.
    if (first != std::string_view::npos && (body[first] == '{' || body[first] == '['))
        return readHolidayJson(text);
    return readHolidayTsv(text);
}

HolidayFile readHolidayJson(std::string_view text)
{
    text = withoutByteOrderMark(text);
    // Checked over the whole text before parsing, which parseString relies on.
    if (!isUtf8(text))
        return refused("不是 UTF-8 编码的文本");
    Json root;
    JsonParser parser(text);
    if (!parser.parse(&root))
        return refused(parser.error());
    if (root.type != Json::Type::Object)
        return refused("JSON 的最外层应是一个对象 {…}");
    // Only "year" and "days" are read; any other member of the outer object is ignored.
    const Json *yearValue = root.member("year");
    if (!yearValue)
        return refused("缺少年份“year”");
    int year = 0;
    if (!wholeNumber(*yearValue, &year))
        return refused("“year”应是年份数字，例如 2027");
    if (year < FirstArrangementYear || year > LastArrangementYear)
        return refused("年份 " + std::to_string(year) + " 不在 " + std::to_string(FirstArrangementYear) +
                       ".." + std::to_string(LastArrangementYear) + " 之内");
    const Json *days = root.member("days");
    if (!days)
        return refused("缺少放假日列表“days”");
    if (days->type != Json::Type::Array)
        return refused("“days”应是一个列表 […]");
    std::vector<CheckedDay> checked;
    for (std::size_t i = 0; i < days->items.size(); ++i) {
        const Json &item = days->items[i];
        ListedDay listed;
        // Numbered from 1 for the messages.
        listed.place = "days 第 " + std::to_string(i + 1) + " 项";
        if (item.type != Json::Type::Object)
            return refused(listed.place + "不是对象 {…}");
        const Json *name = item.member("name");
        const Json *date = item.member("date");
        const Json *offDay = item.member("isOffDay");
        if (!name || name->type != Json::Type::String)
            return refused(listed.place + "缺少节日名称“name”");
        if (!date || date->type != Json::Type::String)
            return refused(listed.place + "缺少日期“date”");
        if (!offDay || offDay->type != Json::Type::Boolean)
            return refused(listed.place + "的“isOffDay”应是 true（休）或 false（班）");
        listed.date = date->text;
        listed.name = name->text;
        listed.kind = offDay->boolean ? Arrangement::DayOff : Arrangement::WorkDay;
        CheckedDay day{listed.place, {}};
        if (const std::string why = checkDay(listed, &day.day); !why.empty())
            return refused(why);
        // A day must belong, by arrangementYear, to the year the file names; the message differs
        // for a date more than a year away from it.
        const int belongsTo = arrangementYear(day.day.date, day.day.holiday);
        if (belongsTo != year) {
            if (day.day.date.year < year - 1 || day.day.date.year > year + 1)
                return refused(listed.place + "的日期 " + listed.date + " 不在 " + std::to_string(year) +
                               " 年前后");
            return refused(listed.place + "的 " + listed.date + "（" + listed.name + "）属于 " +
                           std::to_string(belongsTo) + " 年的安排，不属于 " + std::to_string(year) + " 年");
        }
        checked.push_back(std::move(day));
    }
    // The JSON form names one year, so the year list has exactly that entry.
    return finish(std::move(checked), {year});
}

HolidayFile readHolidayTsv(std::string_view text)
{
    text = withoutByteOrderMark(text);
    if (!isUtf8(text))
        return refused("不是 UTF-8 编码的文本");
    std::vector<CheckedDay> checked;
    std::vector<int> years;
    int number = 0;
    // The loop runs while start <= size, so a last line without a newline is still read; for "a\n"
    // it also yields one empty final line, which is skipped.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        // Drops the carriage return of a CRLF line ending.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Lines of only spaces or tabs are skipped; the emptiness test comes first, so front() is
        // never called on an empty line. "#" must be the first byte.
        if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#')
            continue;
        ListedDay listed;
        listed.place = "第 " + std::to_string(number) + " 行";
        const std::size_t firstTab = line.find('\t');
        const std::size_t secondTab =
            firstTab == std::string_view::npos ? firstTab : line.find('\t', firstTab + 1);
        // Exactly two tabs make three columns; a tab inside the name makes a fourth column and is
        // refused.
        if (secondTab == std::string_view::npos || line.find('\t', secondTab + 1) != std::string_view::npos)
            return refused(listed.place + "应有三栏：日期、休或班、节日，以制表符分隔");
        listed.date = trimmed(line.substr(0, firstTab));
        const std::string kind = trimmed(line.substr(firstTab + 1, secondTab - firstTab - 1));
        // The name is taken as written; checkDay trims its spaces.
        listed.name = std::string(line.substr(secondTab + 1));
        if (kind == "休")
            listed.kind = Arrangement::DayOff;
        else if (kind == "班")
            listed.kind = Arrangement::WorkDay;
        else
            return refused(listed.place + "的“" + kind + "”不是“休”或“班”");
        CheckedDay day{listed.place, {}};
        if (const std::string why = checkDay(listed, &day.day); !why.empty())
            return refused(why);
        // One year is recorded per day; finish removes the duplicates.
        years.push_back(arrangementYear(day.day.date, day.day.holiday));
        checked.push_back(std::move(day));
    }
    return finish(std::move(checked), std::move(years));
}

HolidayFile readHolidayFile(const std::string &path)
{
    HolidayFile file;
    // O_CLOEXEC keeps the descriptor from passing to programs started by this process.
    const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) {
        file.error = std::string("无法打开：") + std::strerror(errno);
        return file;
    }
    struct stat status
    {
    };
    std::string bytes;
    std::string failure;
    // Only a regular file is read; a FIFO or device could block the read or never end.
    if (::fstat(handle, &status) != 0) {
        failure = std::string("无法读取：") + std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        failure = "不是普通文件";
    } else if (std::size_t(status.st_size) > MaxHolidayFileSize) {
        failure = std::string(NotAHolidayFile) + "文件太大";
    } else {
        char buffer[65536];
        for (;;) {
            const ssize_t count = ::read(handle, buffer, sizeof buffer);
            // A read interrupted by a signal is simply retried.
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                failure = std::string("无法读取：") + std::strerror(errno);
                break;
            }
            if (count == 0)
                break;
            bytes.append(buffer, std::size_t(count));
            if (bytes.size() > MaxHolidayFileSize) {
                failure = std::string(NotAHolidayFile) + "文件太大";
                break;
            }
        }
    }
    ::close(handle);
    if (!failure.empty()) {
        file.error = failure;
        return file;
    }
    return readHolidayText(bytes);
}

// Every stored day whose year appears among the imported years is dropped, so an import replaces a
// year whole.
HolidayFile mergeArrangements(const YearArrangements &stored, const YearArrangements &imported)
{
    const std::set<int> replaced(imported.years.begin(), imported.years.end());
    std::vector<NoticeDay> days;
    for (const NoticeDay &day : stored.days)
        if (!replaced.count(arrangementYear(day.date, day.holiday)))
            days.push_back(day);
    days.insert(days.end(), imported.days.begin(), imported.days.end());
    // A stored day and an imported one of the same date stay in this order, so where both
    // agree the import's (its holiday name) is kept.
    std::stable_sort(days.begin(), days.end(),
                     [](const NoticeDay &a, const NoticeDay &b) { return a.date < b.date; });
    HolidayFile merged;
    for (NoticeDay &day : days) {
        // After the sort a remaining stored day of another year can share a date with an imported
        // one; different kinds are a conflict naming the stored year, equal kinds keep the later,
        // imported day.
        if (!merged.arrangements.days.empty() && merged.arrangements.days.back().date == day.date) {
            NoticeDay &earlier = merged.arrangements.days.back();
            if (earlier.kind != day.kind) {
                merged.error = std::string("与已导入的 ") +
                               std::to_string(arrangementYear(earlier.date, earlier.holiday)) +
                               " 年安排冲突：" + isoDate(day.date) + " 那里是“" +
                               arrangementMark(earlier.kind) + "”，这里是“" + arrangementMark(day.kind) + "”";
                return merged;
            }
            earlier = std::move(day);
            continue;
        }
        merged.arrangements.days.push_back(std::move(day));
    }
    // A set unites and sorts the years of both sides and drops duplicates.
    std::set<int> years(stored.years.begin(), stored.years.end());
    years.insert(imported.years.begin(), imported.years.end());
    merged.arrangements.years.assign(years.begin(), years.end());
    merged.ok = true;
    return merged;
}

std::string holidayTsvText(const YearArrangements &arrangements)
{
    // The header lines begin with "#", so readHolidayTsv skips them when the text is read back.
    std::string text =
        "# 导入的放假安排：每一年代替程序自带的同一年。每行一天：日期、休或班、节日，以制表符分隔。\n"
        "# Imported holiday arrangements; each year replaces the program's own. One day per line:\n"
        "# date, 休 (a day off) or 班 (a weekend day that is a working day), and its holiday.\n";
    for (const NoticeDay &day : arrangements.days)
        text += isoDate(day.date) + "\t" + arrangementMark(day.kind) + "\t" + day.holiday + "\n";
    return text;
}

// One count per entry of years, in that order; days whose year is not listed, or whose kind is
// neither DayOff nor WorkDay, are not counted.
std::vector<YearCount> countDays(const YearArrangements &arrangements)
{
    std::vector<YearCount> counts;
    for (const int year : arrangements.years)
        counts.push_back({year, 0, 0});
    for (const NoticeDay &day : arrangements.days) {
        const int year = arrangementYear(day.date, day.holiday);
        const auto found = std::find_if(counts.begin(), counts.end(),
                                        [year](const YearCount &count) { return count.year == year; });
        if (found == counts.end())
            continue;
        if (day.kind == Arrangement::DayOff)
            ++found->daysOff;
        else if (day.kind == Arrangement::WorkDay)
            ++found->workDays;
    }
    return counts;
}

// A year of 8 days off and 2 working days reads "2027 年放假安排：休 8 天，班 2 天".
std::string describeYear(const YearCount &count)
{
    return std::to_string(count.year) + " 年放假安排：休 " + std::to_string(count.daysOff) + " 天，班 " +
           std::to_string(count.workDays) + " 天";
}

} // namespace qelvio::calendar
