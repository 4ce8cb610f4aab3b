/*
 * Turns option quote tables into a stock with its calls and puts, and reads and writes such tables
 * as files. A table is comma-separated text: a stock line, a quote line, a heading, then option
 * lines. QuoteLines holds the raw Latin-1 bytes with LF-ended lines (read from a file) or CR
 * LF-ended lines (built from an answer or a list), and its Reader hands out each line as a view
 * into those bytes. ParseQuoteTable reads each line once through a Reader: a bad stock or quote
 * line throws a TwError, while a bad call or put half of a later line only adds a warning. Fields
 * splits a line, readHalf turns one half into a Half while a LineMemory carries the expiration and
 * net change from line to line, and addHalf hands the Half to the stock's call or put collection.
 */
#include "marketdata/QuoteTable.h"

#include "app/Convert.h"
#include "app/TwError.h"
#include "model/Currency.h"
#include "model/OptionsCollection.h"
#include "model/StgStream.h"
#include "model/stock.h"
#include "platform/FileWrite.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <QTextStream>
#include <array>
#include <cstring>
#include <optional>

namespace tw::marketdata {

namespace {

// Index 0 is January, so a month's number is its index plus one.
const std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Returns 1 for "Jan" through 12 for "Dec" and 0 for anything else; the match is exact and
// case-sensitive, so "feb" or "Feb " gives 0.
int monthNumber(const QString& abbreviation)
{
    for (int m = 0; m < 12; ++m) {
        if (abbreviation == QLatin1String(kMonths[m]))
            return m + 1;
    }
    return 0;
}

// Every refusal of a table throws the same TwError kind and source, and only the text differs;
// callers rely on it never returning.
[[noreturn]] void refuse(const QString& text)
{
    throw TwError(RunTime::InvalidProcedureCall, QStringLiteral("Tarnwell.QuoteTable"), text);
}

// The C0 range, DEL and the C1 range U+0080..U+009F all count, so no Latin-1 byte from a file can
// put a control code into a message.
bool isControl(char16_t u)
{
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

// A text of the table as a message quotes it: control characters as "?",
// and no more than a line's worth.
QString quoted(const QString& text)
{
    constexpr qsizetype kLongest = 40;
    // A text longer than 40 characters keeps its first 37 and gains "...", so the quoted part is
    // at most 40 characters plus the two quote marks.
    QString t = text.size() > kLongest ? text.left(kLongest - 3) + QStringLiteral("...") : text;
    for (QChar& c : t) {
        if (isControl(c.unicode()))
            c = QLatin1Char('?');
    }
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// Text files hold no control characters but tabs, line ends and an old
// end-of-file mark.
bool isBinary(const QByteArray& bytes)
{
    // Bytes of 0x80 and above pass, because tables are read as Latin-1; a single stray control
    // byte anywhere marks the whole file.
    return std::any_of(bytes.begin(), bytes.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && u != '\t' && u != '\r' && u != '\n' && u != 0x1A) || u == 0x7F;
    });
}

// Numbers in the table always use "." whatever the user's locale.
std::optional<Currency> moneyField(QStringView text)
{
    return Currency::parse(text);
}

std::optional<int32_t> wholeField(QStringView text)
{
    // Plain digits, as volumes and open interest always are, without the
    // general number reader.
    const QStringView t = text.trimmed();
    // Nine digits or fewer always fit an int32_t (999,999,999 at most), so the value is built
    // digit by digit with no overflow check; "00042" gives 42.
    if (!t.isEmpty() && t.size() <= 9
        && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); })) {
        int32_t v = 0;
        for (const QChar c : t)
            v = v * 10 + (c.unicode() - '0');
        return v;
    }
    // Anything else, such as "12.5" or "-3", goes through parseNumber; the range test is made on
    // the double before the cast, so 3e9 is refused rather than wrapped.
    const auto v = parseNumber(t.toString());
    if (!v || *v < -2147483648.0 || *v > 2147483647.0)
        return std::nullopt;
    // Half-even rounding turns "12.5" into 12 and "13.5" into 14.
    return static_cast<int32_t>(roundHalfEven(*v));
}

// The fields of a line, split at every "," (an empty field stays a field).
// Only the fields an option line has are kept, as views into a text made of
// that part of the line alone; size() counts them all, so that a line of
// millions of commas costs no more than its own bytes.
class Fields {
public:
    // Fourteen fields make two halves of seven: the call fields are 0..6 and the put fields are
    // 7..13.
    static constexpr qsizetype Kept = 14;

    explicit Fields(QLatin1String line)
    {
        const char* data = line.data();
        const qsizetype size = line.size();
        // The kept part ends at the comma after the last kept field.
        qsizetype keptEnd = size;
        qsizetype from = 0;
        // Looks for at most Kept commas; when the fourteenth is found, keptEnd stops just before
        // it, so the kept text holds at most 13 commas and so at most Kept fields. A line with
        // fewer commas is kept whole.
        for (qsizetype k = 0; k < Kept; ++k) {
            const auto* comma = static_cast<const char*>(std::memchr(data + from, ',', static_cast<std::size_t>(size - from)));
            if (comma == nullptr)
                break;
            from = comma - data + 1;
            if (k == Kept - 1)
                keptEnd = from - 1;
        }
        m_text = QString::fromLatin1(data, keptEnd);
        const QStringView kept(m_text);
        qsizetype start = 0;
        // Splits at every comma, so "a,,b" gives "a", "" and "b", and an empty line still gives
        // one empty field.
        for (;;) {
            const qsizetype comma = kept.indexOf(QLatin1Char(','), start);
            const qsizetype end = comma < 0 ? kept.size() : comma;
            m_fields[static_cast<std::size_t>(m_count++)] = kept.sliced(start, end - start);
            if (comma < 0)
                break;
            start = comma + 1;
        }
        // Fields past the kept part are only counted: one for the field after the fourteenth
        // comma, plus one per further comma. A line of 20 fields has 19 commas; 14 fields are
        // kept, and the remaining 5 commas add 1 + 5, so size() is 20.
        if (keptEnd < size)
            m_count += 1 + std::count(data + keptEnd + 1, data + size, ',');
    }
    Fields(const Fields&) = delete;
    Fields& operator=(const Fields&) = delete;

    // size() can exceed Kept, so callers test size() before calling at().
    qsizetype size() const { return m_count; }
    // Field i (below Kept and size()).
    QStringView at(qsizetype i) const { return m_fields[static_cast<std::size_t>(i)]; }

private:
    // Every view in m_fields points into this text, so the views are valid only while this object
    // lives.
    QString m_text;
    std::array<QStringView, Kept> m_fields{};
    qsizetype m_count = 0;
};

// What the lines of a table repeat, kept from one line to the next: the
// expiration of the last description read, and the last net change of each
// half (shared, so that a big chain keeps one copy of each repeated text).
struct LineMemory {
    QString year;  // of the expiration, "04"
    QString month; // "Feb"
    // Meaningful only once year is non-empty; it is recomputed whenever year or month changes.
    double expiration = 0;
    // Index 0 holds the call half's last net change text and index 1 the put half's.
    QString net[2];
};

// One half of an option line: fields [offset, offset + 7).
struct Half {
    QString code;
    Currency strike;
    double expiration = 0;
    QString net;
    Currency lastSale;
    Currency bid;
    Currency ask;
    int32_t volume = 0;
    int32_t openInt = 0;
    QString exchange;
};

// The first three words of a description's text before its code.
bool leadingWords(QStringView text, std::array<QStringView, 3>& words)
{
    // Only spaces separate words, so a tab stays part of a word. Returns false when there are
    // fewer than three words; "04 Feb 25.00 " gives "04", "Feb" and "25.00".
    std::size_t n = 0;
    qsizetype i = 0;
    while (n < words.size()) {
        while (i < text.size() && text[i] == QLatin1Char(' '))
            ++i;
        if (i == text.size())
            return false;
        const qsizetype start = i;
        while (i < text.size() && text[i] != QLatin1Char(' '))
            ++i;
        words[n++] = text.sliced(start, i - start);
    }
    return true;
}

// Reads one half; a text that explains what is wrong when it cannot be read.
std::optional<Half> readHalf(const Fields& f, int offset, bool callHalf, LineMemory& memory, QString& problem)
{
    // The put half at offset 7 needs a size() of at least 14, so a short line reports this problem
    // rather than reading past the kept fields.
    if (f.size() < offset + 7) {
        problem = QStringLiteral("the line has too few fields");
        return std::nullopt;
    }
    Half h;
    const QStringView description = f.at(offset).trimmed();
    const qsizetype open = description.indexOf(QLatin1Char('('));
    const qsizetype close = description.indexOf(QLatin1Char(')'));
    // A missing ")" gives close = -1, which is below open, so this one test catches it as well as
    // a ")" that comes before the "(".
    if (open < 0 || close < open) {
        problem = QStringLiteral("the description %1 has no option code").arg(quoted(description.toString()));
        return std::nullopt;
    }
    h.code = description.sliced(open + 1, close - open - 1).toString();
    std::array<QStringView, 3> words;
    // The year, month and strike words come only from the text before "(", so nothing inside the
    // code is ever read as the strike.
    if (!leadingWords(description.first(open), words)) {
        problem = QStringLiteral("the description %1 has no expiration and strike").arg(quoted(description.toString()));
        return std::nullopt;
    }
    // Lines of one expiration follow each other: its date is worked out once.
    if (memory.year.isEmpty() || memory.year != words[0] || memory.month != words[1]) {
        // ParseExpiryMonth wants two year digits, a separator and a month name, so a year word
        // such as "4" or "004" fails here and the line is reported.
        const QString text = words[0].toString() + QLatin1Char(' ') + words[1].toString();
        const auto month = ParseExpiryMonth(text);
        if (!month) {
            problem = QStringLiteral("the expiration %1 is not a month").arg(quoted(text));
            return std::nullopt;
        }
        memory.year = words[0].toString();
        memory.month = words[1].toString();
        // The cache changes only after the month parses, so a bad description leaves the earlier
        // expiration in place for the next line.
        memory.expiration = serialFromDate(ExpirationSaturday(*month));
    }
    h.expiration = memory.expiration;
    const auto strike = moneyField(words[2]);
    if (!strike) {
        problem = QStringLiteral("the strike %1 is not a number").arg(quoted(words[2].toString()));
        return std::nullopt;
    }
    h.strike = *strike;
    const QStringView code(h.code);
    const qsizetype dash = code.indexOf(QLatin1Char('-'));
    // The exchange letter is the character after the first "-" of the code, or the first character
    // when there is no "-". "XYZ-E" gives 'E', while "XYZ-" and an empty code give a null QChar.
    const QChar letter = dash >= 0 ? (dash + 1 < code.size() ? code.at(dash + 1) : QChar()) : (code.isEmpty() ? QChar() : code.at(0));
    h.exchange = exchangeName(letter, callHalf);
    QString& net = memory.net[callHalf ? 0 : 1];
    // The comparison is with the raw field, spaces included; only a text that differs replaces the
    // kept one.
    if (net != f.at(offset + 2))
        net = f.at(offset + 2).toString();
    h.net = net;
    const struct {
        int field;
        Currency* target;
        const char* name;
    } money[] = {{1, &h.lastSale, "last sale"}, {3, &h.bid, "bid"}, {4, &h.ask, "ask"}};
    for (const auto& m : money) {
        const QStringView t = f.at(offset + m.field).trimmed();
        // A blank price field reads as zero, not as a problem; blank volume and open interest
        // below do the same.
        const auto v = t.isEmpty() ? std::optional<Currency>(Currency()) : moneyField(t);
        if (!v) {
            problem = QStringLiteral("the %1 %2 is not a number").arg(QLatin1String(m.name), quoted(t.toString()));
            return std::nullopt;
        }
        *m.target = *v;
    }
    const struct {
        int field;
        int32_t* target;
        const char* name;
    } whole[] = {{5, &h.volume, "volume"}, {6, &h.openInt, "open interest"}};
    for (const auto& w : whole) {
        const QStringView t = f.at(offset + w.field).trimmed();
        const auto v = t.isEmpty() ? std::optional<int32_t>(0) : wholeField(t);
        if (!v) {
            problem = QStringLiteral("the %1 %2 is not a whole number").arg(QLatin1String(w.name), quoted(t.toString()));
            return std::nullopt;
        }
        *w.target = *v;
    }
    return h;
}

void addHalf(OptionsCollection& side, const Half& h)
{
    // Add takes the last sale last, not in Half's field order.
    side.Add(h.code, h.strike, h.expiration, h.net, h.bid, h.ask, h.volume, h.openInt, h.exchange, h.lastSale);
}

QString folderGiven(const QString& path)
{
    return QStringLiteral("\"%1\" is a folder, not an option chain file.").arg(path);
}

QString unreadable(const QString& path, const QFile& file)
{
    return QStringLiteral("The option data file \"%1\" cannot be read: %2").arg(path, file.errorString());
}


QString englishDate(const QDate& date)
{
    // The English locale keeps messages in English whatever the user's locale, for example "13
    // February 2004".
    return QLocale(QLocale::English).toString(date, QStringLiteral("d MMMM yyyy"));
}

} // namespace

QuoteLines::QuoteLines(const QStringList& lines)
{
    // Each line is counted with two more bytes for its CR LF, so the array is reserved only once.
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    QByteArray bytes;
    bytes.reserve(size);
    for (const QString& line : lines) {
        bytes += line.toLatin1();
        bytes += "\r\n";
    }
    // Counted as an answer's lines: a CR LF within a text ends a line too.
    *this = fromAnswerBytes(bytes);
}

QuoteLines::QuoteLines(std::initializer_list<QString> lines) : QuoteLines(QStringList(lines)) {}

// In LF mode every LF ends a line, and a last line with no LF still counts: "a\nb" and "a\nb\n"
// both hold 2 lines, and an empty array holds 0.
QuoteLines QuoteLines::fromFileBytes(const QByteArray& bytes)
{
    QuoteLines l;
    l.m_bytes = bytes;
    l.m_end = bytes.size();
    l.m_ends = Ends::Lf;
    l.m_count = std::count(bytes.begin(), bytes.end(), '\n');
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        ++l.m_count;
    return l;
}

// In CR LF mode only an LF right after a CR ends a line, and m_end stops after the last CR LF.
// "a\r\nb\nc\r\nd" holds 2 lines, "a" and "b\nc", and the trailing "d" is outside the lines.
QuoteLines QuoteLines::fromAnswerBytes(const QByteArray& bytes)
{
    QuoteLines l;
    l.m_bytes = bytes;
    l.m_ends = Ends::CrLf;
    const char* data = bytes.constData();
    for (qsizetype from = 0;;) {
        const auto* lf = static_cast<const char*>(std::memchr(data + from, '\n', static_cast<std::size_t>(bytes.size() - from)));
        if (lf == nullptr)
            break;
        from = lf - data + 1;
        if (lf > data && lf[-1] == '\r') {
            ++l.m_count;
            l.m_end = from;
        }
    }
    return l;
}

// Returns false once m_pos reaches m_end; each call moves m_pos past the line's end, so each line
// comes once and in order.
bool QuoteLines::Reader::next(QLatin1String& line)
{
    const char* data = m_lines.m_bytes.constData();
    const qsizetype end = m_lines.m_end;
    if (m_pos >= end)
        return false;
    qsizetype from = m_pos;
    for (;;) {
        const auto* lf = static_cast<const char*>(std::memchr(data + from, '\n', static_cast<std::size_t>(end - from)));
        if (lf == nullptr) {
            // Only a file's last line comes without an end.
            line = QLatin1String(data + m_pos, end - m_pos);
            m_pos = end;
            return true;
        }
        const qsizetype at = lf - data;
        // The at > m_pos test keeps an empty line from looking back into the previous line's
        // bytes.
        const bool cr = at > m_pos && data[at - 1] == '\r';
        if (cr || m_lines.m_ends == Ends::Lf) {
            // The CR is left out of the view, so a file with CR LF ends reads the same as one with
            // LF ends.
            line = QLatin1String(data + m_pos, at - m_pos - (cr ? 1 : 0));
            m_pos = at + 1;
            return true;
        }
        from = at + 1; // a lone LF within a line of an answer
    }
}

QByteArray QuoteLines::fileBytes() const
{
    // CR LF data already has the written form up to m_end.
    if (m_ends == Ends::CrLf)
        return m_bytes.first(m_end);
    QByteArray bytes;
    // Reserves room for the CR that each LF gains, plus an end for a last line that had none.
    bytes.reserve(m_bytes.size() + m_count + 2);
    Reader reader(*this);
    QLatin1String line;
    while (reader.next(line)) {
        bytes.append(line.data(), line.size());
        bytes.append("\r\n", 2);
    }
    return bytes;
}

QStringList QuoteLines::toStringList() const
{
    QStringList lines;
    lines.reserve(m_count);
    Reader reader(*this);
    QLatin1String line;
    while (reader.next(line))
        lines.append(line.toString());
    return lines;
}

// Two objects are equal when they hold the same lines, whatever their line ends, so a file read
// with LF ends equals the same text built with CR LF.
bool operator==(const QuoteLines& a, const QuoteLines& b)
{
    if (a.m_count != b.m_count)
        return false;
    QuoteLines::Reader ra(a);
    QuoteLines::Reader rb(b);
    QLatin1String la;
    QLatin1String lb;
    // With equal counts both readers run out together, so stopping at the first false is enough.
    while (ra.next(la) && rb.next(lb)) {
        if (la != lb)
            return false;
    }
    return true;
}

QDate latestQuoteDate()
{
    // The latest accepted date moves with the clock: today plus kQuoteDateYearsAhead years.
    return QDate::currentDate().addYears(kQuoteDateYearsAhead);
}

bool isRealQuoteDate(const QDate& date)
{
    return date.isValid() && date >= kEarliestQuoteDate && date <= latestQuoteDate();
}

// Reads a fixed layout, "Mmm dd yyyy": the month in columns 0-2, the day in 4-5 (a leading space
// is allowed, as in "Feb  3 2004") and the year in 7-10. Text after column 10 is ignored, and
// QDate rejects days such as Feb 30.
std::optional<QDate> ParseQuoteDate(const QString& text)
{
    // Fewer than 11 characters cannot hold all three parts.
    if (text.size() < 11)
        return std::nullopt;
    const int month = monthNumber(text.left(3));
    bool dayOk = false;
    bool yearOk = false;
    const int day = text.mid(4, 2).trimmed().toInt(&dayOk);
    const int year = text.mid(7, 4).toInt(&yearOk);
    if (month == 0 || !dayOk || !yearOk)
        return std::nullopt;
    const QDate d(year, month, day);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// Reads "yy Mmm": a two-digit year, an unchecked character at column 2, and a month name as all
// the rest. Years 32..99 become 1932..1999, years 00..31 become 2000..2031, and the day is 1.
std::optional<QDate> ParseExpiryMonth(const QString& text)
{
    if (text.size() < 6)
        return std::nullopt;
    const int month = monthNumber(text.mid(3));
    bool ok = false;
    const int yy = text.left(2).toInt(&ok);
    if (month == 0 || !ok || yy < 0)
        return std::nullopt;
    return QDate(yy >= 32 ? 1900 + yy : 2000 + yy, month, 1);
}

QDate ExpirationSaturday(const QDate& date)
{
    const QDate fifteenth(date.year(), date.month(), 15);
    const int w = fifteenth.dayOfWeek(); // Monday 1 .. Sunday 7
    // Moves to the Saturday after the first Friday on or after the 15th, which is always day 16 to
    // 22. A Friday 15th (w 5) adds 1 to reach the 16th, a Monday 15th (w 1) adds 5 to reach the
    // 20th, and a Saturday 15th (w 6) adds 7 to reach the 22nd.
    return fifteenth.addDays(w <= 5 ? 1 + (5 - w) : 1 + (12 - w));
}

// Calls and puts differ only for an unknown letter.
QString exchangeName(QChar letter, bool callHalf)
{
    switch (letter.unicode()) {
    case 'E':
        return QStringLiteral("CBOE (Chicago Board Options Exchange)");
    case 'A':
        return QStringLiteral("AMEX (American Stock Exchange)");
    case 'X':
        return QStringLiteral("PHLX (Philadelphia Stock Exchange)");
    case 'P':
        return QStringLiteral("PCX or PSE (Pacific Stock Exchange)");
    case '8':
        return QStringLiteral("ISE (International Securities Exchange)");
    default:
        // A code that ends in "-" names no letter: nothing follows the text.
        if (callHalf)
            return QStringLiteral("Other");
        return letter.isNull() ? QStringLiteral("Unknown code ") : QStringLiteral("Unknown code ") + letter;
    }
}

ParseResult ParseQuoteTable(const QuoteLines& lines, const ParseProgress& progress)
{
    // Fewer than two lines cannot hold both the stock and the quote, so nothing is parsed.
    if (lines.size() < 2)
        refuse(QStringLiteral("The data is not an option quote table: it has %1 line(s), a quote table starts "
                              "with a stock line and a quote line.")
                   .arg(lines.size()));
    ParseResult result;
    auto s = std::make_shared<stock>();
    QuoteLines::Reader reader(lines);
    QLatin1String line;

    // Line 1: the stock.
    reader.next(line);
    // at(0) always exists, because even an empty line has one field.
    const Fields stockFields(line);
    if (stockFields.at(0).trimmed().isEmpty())
        refuse(QStringLiteral("The data is not an option quote table: its first line names no stock."));
    // The code is stored untrimmed, although only its trimmed form is tested for emptiness.
    s->setCode(stockFields.at(0).toString());
    if (stockFields.size() > 2)
        s->setNet(stockFields.at(2).toString());

    // Line 2: the quote.
    reader.next(line);
    const Fields quote(line);
    // The date is only parsed here; its range is checked after the price, so a table with both a
    // bad price and an out-of-range date reports the price.
    const auto date = ParseQuoteDate(quote.at(0).toString());
    if (!date)
        refuse(QStringLiteral("The data is not an option quote table: %1 is not a quote date.")
                   .arg(quoted(quote.at(0).toString())));

    // A quote table, but every chart is drawn around the stock price: a
    // table without a price the charts can show is no chain to work with.
    const QString priceText = stockFields.size() > 1 ? stockFields.at(1).toString() : QString();
    const auto price = moneyField(priceText);
    // Both bounds are exclusive, so a price of 0 or exactly kStockPriceLimit is refused, as is an
    // empty or unreadable field.
    if (!price || *price <= Currency() || *price >= kStockPriceLimit) {
        const QString must = QStringLiteral("a stock price must be more than 0 and less than %1.")
                                 .arg(QLocale(QLocale::English).toString(kStockPriceLimit.raw() / Currency::Scale));
        throw TwError(RunTime::InvalidPropertyValue, QStringLiteral("Tarnwell.QuoteTable"),
                      priceText.trimmed().isEmpty()
                          ? QStringLiteral("The quote table gives no stock price for %1: %2")
                                .arg(quoted(stockFields.at(0).trimmed().toString()), must)
                          : QStringLiteral("The quote table gives %1 as the stock price of %2: %3")
                                .arg(quoted(priceText.trimmed()), quoted(stockFields.at(0).trimmed().toString()), must));
    }
    s->setPrice(*price);

    // A date no quote was ever made on (a year such as -999 or 9999 reads
    // as a date all the same) would stretch every time axis over millennia.
    if (!isRealQuoteDate(*date))
        throw TwError(RunTime::InvalidPropertyValue, QStringLiteral("Tarnwell.QuoteTable"),
                      QStringLiteral("The quote table gives %1 as the quote date of %2: a quote date must lie between "
                                     "%3 and %4.")
                          .arg(quoted(quote.at(0).trimmed().toString()), quoted(stockFields.at(0).trimmed().toString()),
                               englishDate(kEarliestQuoteDate), englishDate(latestQuoteDate())));
    s->setStockDate(serialFromDate(*date));
    s->setSize(QStringLiteral("N/A"));
    // These quote fields are optional. A missing field leaves the stock's default, a field that
    // does not parse gives zero, and the size stays "N/A" unless field 6 exists.
    if (quote.size() > 2) {
        s->setBid(moneyField(quote.at(2)).value_or(Currency()));
        if (quote.size() > 4)
            s->setAsk(moneyField(quote.at(4)).value_or(Currency()));
        if (quote.size() > 6) {
            s->setSize(quote.at(6).toString());
            if (quote.size() > 8)
                s->setVolume(wholeField(quote.at(8)).value_or(0));
        }
    }

    // Line 3 is the heading; then the option lines.
    const int count = static_cast<int>(lines.size());
    LineMemory memory;
    // A two-line table has no heading and no options, so it gives a stock with empty chains.
    if (count >= 3)
        reader.next(line);
    for (int i = 4; i <= count; ++i) {
        reader.next(line);
        if (!line.trimmed().isEmpty()) {
            const Fields f(line);
            for (const bool callHalf : {true, false}) {
                const int offset = callHalf ? 0 : 7;
                // A half whose description is empty or absent is skipped without a warning, so a
                // line with only calls or only puts is accepted.
                if (f.size() <= offset || f.at(offset).trimmed().isEmpty())
                    continue;
                QString problem;
                // Every failure adds to warningCount, but only the first kKeptWarnings texts are
                // kept, so many bad lines still keep a bounded list.
                if (const auto half = readHalf(f, offset, callHalf, memory, problem))
                    addHalf(callHalf ? *s->Calls() : *s->Puts(), *half);
                else if (++result.warningCount <= ParseResult::kKeptWarnings)
                    result.warnings.append(QStringLiteral("Line %1, %2: %3")
                                               .arg(i)
                                               .arg(callHalf ? QStringLiteral("call") : QStringLiteral("put"), problem));
            }
        }
        // Progress is reported once for every line from 4 on, blank lines included; a table of
        // three lines or fewer never reports it.
        if (progress)
            progress(i, count);
    }
    result.objStock = s;
    return result;
}

QString warningSummary(const ParseResult& result)
{
    if (result.warnings.isEmpty())
        return {};
    QStringList shown = result.warnings;
    // For example, 25 failures with 10 kept texts add "... and 15 more."
    if (result.warningCount > shown.size())
        shown.append(QStringLiteral("... and %1 more.").arg(result.warningCount - shown.size()));
    return QStringLiteral("%1 option(s) of the quote table could not be read and were left out:\r\n\r\n%2")
        .arg(result.warningCount)
        .arg(shown.join(QStringLiteral("\r\n")));
}

// An empty text means the path is not a folder, exists and opens for reading; the QFile closes the
// file again when it goes out of scope.
QString chainFileOpenProblem(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return folderGiven(path);
    if (!info.exists())
        return QStringLiteral("The \"%1\" file is not found.").arg(path);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString() : unreadable(path, file);
}

QuoteLines readOptionChainFile(const QString& path)
{
    // The folder test comes first, so a folder gets its own message rather than an open error.
    if (QFileInfo(path).isDir())
        throw TwError(RunTime::PathFileAccess, QStringLiteral("Tarnwell.QuoteTable"), folderGiven(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TwError(RunTime::FileNotFound, QStringLiteral("Tarnwell.QuoteTable"), unreadable(path, file));
    // Told before a byte is read: such a file would only fill the memory.
    if (file.size() > kLargestChainBytes)
        throw TwError(InvalidFileFormat, QStringLiteral("Tarnwell.QuoteTable"),
                      QStringLiteral("The file \"%1\" (%2 MB) is too large to be an option chain.")
                          .arg(path)
                          .arg(file.size() / (1024 * 1024)));
    const QByteArray bytes = file.readAll();
    if (isBinary(bytes))
        throw TwError(InvalidFileFormat, QStringLiteral("Tarnwell.QuoteTable"),
                      QStringLiteral("The file \"%1\" is not an option chain file.").arg(path));
    // Files use LF mode, so files with LF, CR LF or mixed line ends all read line by line.
    return QuoteLines::fromFileBytes(bytes);
}

// Returns silently on success. If the write fails after the new content has replaced the file, the
// message goes to unconfirmed when one is given and the call returns; every other failure throws.
void writeOptionChainFile(const QString& path, const QuoteLines& lines, QString* unconfirmed)
{
    platform::FileReplacement file(path);
    // commit runs only after a successful write.
    if (file.write(lines.fileBytes()) && file.commit())
        return;
    QString text = QStringLiteral("The option data cannot be saved to \"%1\": %2.").arg(path, file.errorText());
    if (file.replaced()) {
        text = QStringLiteral("The option data file \"%1\" holds the data now, but the disk could not confirm that it "
                              "will survive a crash or a power loss: %2. Save again before you rely on it.")
                   .arg(path, file.errorText());
        if (unconfirmed != nullptr) {
            *unconfirmed = text;
            return;
        }
    }
    throw TwError(RunTime::PathNotFound, QStringLiteral("Tarnwell.QuoteTable"), text);
}

QString defaultChainFileName(const QString& code, double stockDate)
{
    // The code "QQQ" with a stock date of 13 February 2004 gives "QQQ 2004.02.13.OPT".
    return code + QLatin1Char(' ') + dateFromSerial(stockDate).toString(QStringLiteral("yyyy.MM.dd"))
        + QStringLiteral(".OPT");
}

} // namespace tw::marketdata
