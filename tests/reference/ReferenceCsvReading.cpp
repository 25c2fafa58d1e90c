// A copy of the CSV statement reading as it stood before it worked on views into the file's
// text; see ReferenceCsvReading.h. Keep it as it is: it is the oracle.

#include "ReferenceCsvReading.h"

#include "kit/Regex.h"
#include "kit/UtcCalendar.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QTime>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>

namespace bw::reference {

// ---------------------------------------------------------------------------------------------
// The splitter

QList<QStringList> csvParse(QStringView text)
{
    // With the largest possible limit the row check does not stop the split early, so the whole
    // text is read.
    return csvParseFirstRows(text, std::numeric_limits<qsizetype>::max());
}

// Splits with one flag for state: inside quotes, commas and line ends are plain characters;
// outside, they close fields and rows. It returns once maxRows rows are complete, so the text
// after them is not looked at. A quote may also open in the middle of a field: ab"c,d" gives the
// single field abc,d.
QList<QStringList> csvParseFirstRows(QStringView text, qsizetype maxRows)
{
    // The check after each row tests for equality, so a limit of zero or less would never be met
    // and the whole text would be split.
    if (maxRows <= 0)
        return {};
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoting = false;

    // Walk UTF-16 units: every separator is ASCII, and a surrogate pair is copied unit by unit
    // into the field, which keeps the scalar intact.
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Left in, the byte order mark would become part of the first cell, and a heading there would
    // match no known name.
    if (n > 0 && text[0] == QChar(0xFEFF))
        i = 1;

    // The field is added even when empty, so "a," gives two cells and a blank line gives a row of
    // one empty cell. Blank lines therefore keep their place in the row numbers that the warnings
    // print.
    auto endRow = [&] {
        row.append(field);
        field.clear();
        rows.append(row);
        row.clear();
    };

    for (; i < n; ++i) {
        const QChar c = text[i];
        if (quoting) {
            if (c == u'"') {
                // A doubled quote stands for one quote character: "a""b" reads as a"b. The extra
                // step of i skips the second quote, which would otherwise end the quoting.
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoting = false;
                }
            } else {
                // Line ends inside quotes land here and are kept, so one row can span several
                // lines and row numbers may fall behind line numbers.
                field += c;
            }
            continue;
        }
        switch (c.unicode()) {
        case u'"':
            quoting = true;
            break;
        case u',':
            row.append(field);
            field.clear();
            break;
        case u'\r':
            // A CR followed by LF is one line end; without this step the LF would add an empty
            // row. A CR alone also ends a row.
            if (i + 1 < n && text[i + 1] == u'\n')
                ++i;
            endRow();
            if (rows.size() == maxRows)
                return rows;
            break;
        case u'\n':
            endRow();
            if (rows.size() == maxRows)
                return rows;
            break;
        default:
            field += c;
        }
    }
    // Takes in a last row that has no line end. After a final line end both are empty and no extra
    // row appears.
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

// ---------------------------------------------------------------------------------------------
// Statement text helpers

std::optional<QString> readUtf8File(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got, so only the error state tells a read that broke off from
    // a complete one.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;

    // Strict: text that is not UTF-8 is refused rather than read with replacement characters,
    // which would turn a Latin-1 export into garbled descriptions without a word. Stateless,
    // so a sequence cut off at the end of the file counts as an error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy object, and the conversion runs when it is turned into a QString.
    // Holding the result as auto would make hasError() below answer before anything was decoded.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

namespace {

// Decides what "(12.00)" means to csvAmount: -12 in a bank export, no amount in a Venmo file.
enum class Parentheses { Negative, NotANumber };

// The rows must come from a full split of this same text: the quotes are counted over all of it,
// and the last row is taken as the one holding the open quote. A text of a single quote is odd but
// yields no row to name.
std::optional<QString> unclosedQuoteWarning(QStringView text, const QList<QStringList> &rows)
{
    // Every quote either switches quoting or is half of a doubled quote inside a quoted
    // field, so quoting is still on at the end exactly when the count of quotes is odd.
    if (text.count(u'"') % 2 == 0 || rows.isEmpty())
        return std::nullopt;
    return QStringLiteral("Row %1: a quoted field is never closed, so the rest of the file was read as part of it.")
        .arg(rows.size());
}

// A column of -1 (not in the heading) and a row too short to reach the column both read as empty,
// so callers need no check of their own.
QString trimmedCell(const QStringList &row, qsizetype column)
{
    if (column < 0 || column >= row.size())
        return {};
    return row.at(column).trimmed();
}

// Takes the zero-based index and prints it counted from 1. Both values go into one arg() call,
// which fills the places in a single pass, so a "%1" inside the date text is left alone.
QString unreadableDateWarning(qsizetype rowIndex, const QString &dateText)
{
    return QStringLiteral("Row %1: unreadable date “%2”").arg(QString::number(rowIndex + 1), dateText);
}

// Reduces a cell to a bare number before Decimal reads it: "- $1,234.50" becomes "-1234.50" and "+
// $40.00" becomes "40.00". A cell that does not read gives no value rather than zero, and the
// caller decides what that means.
std::optional<Decimal> csvAmount(QStringView text, Parentheses parentheses)
{
    QString cleaned;
    cleaned.reserve(text.size());
    for (QChar ch : text) {
        if (ch != u'$' && ch != u',' && ch != u' ')
            cleaned.append(ch);
    }
    bool negate = false;
    // Works because the signs and blanks are gone by now: "$(12.00)" and "( 12.00 )" have both
    // become "(12.00)", which gives -12.
    if (parentheses == Parentheses::Negative && cleaned.size() >= 2 && cleaned.startsWith(u'(')
        && cleaned.endsWith(u')')) {
        cleaned = cleaned.mid(1, cleaned.size() - 2);
        negate = true;
    }
    if (cleaned.startsWith(u'+'))
        cleaned.remove(0, 1);
    // A blank cell, a lone "$" and a lone "+" all end here.
    if (cleaned.isEmpty())
        return std::nullopt;
    const auto value = Decimal::fromString(cleaned);
    if (!value)
        return std::nullopt;
    return negate ? -*value : *value;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Bank exports

namespace bank {

using BankCSVParser::Columns;
using BankCSVParser::Heading;
using BankCSVParser::headingSearchRows;

// A row that has passed the checks in lines(), with its cells kept so that parse() and preview()
// can read the other columns. The amount is already signed, negative for money out. The balance is
// unset when the column is missing or its cell does not read.
struct Line
{
    QStringList row;
    QDate date;
    Decimal amount;
    std::optional<Decimal> balance;
    int order = 0;
};

QList<Line> lines(const QList<QStringList> &rows, int headingIndex, const Columns &columns,
                  QStringList &warnings);
int chain(const QList<Line> &lines);

namespace {

QString trimmedCell(const QStringList &row, std::optional<int> column)
{
    // The qualifier is needed. Unqualified, the name would find this same function, since an int
    // converts to an optional, and the call would repeat without end.
    return reference::trimmedCell(row, column.value_or(-1));
}

// A line of nothing but commas and blanks counts as blank too.
bool isBlankRow(const QStringList &row)
{
    for (const QString &field : row) {
        if (!field.trimmed().isEmpty())
            return false;
    }
    return true;
}

// The outer loop runs over the names, so the order of the names decides and not the order of the
// columns: with the heading "date,posting date" a list that starts with "posting date" picks
// column 1. The match is exact, so the cells must already be trimmed and in lower case.
std::optional<int> findColumn(const QStringList &cells, std::initializer_list<QStringView> names)
{
    for (QStringView name : names) {
        for (int i = 0; i < cells.size(); ++i) {
            if (cells.at(i) == name)
                return i;
        }
    }
    return std::nullopt;
}

int number(QStringView digits)
{
    return digits.toInt();   // callers pass one to four ASCII digits
}

std::optional<int> monthFromName(QStringView name)
{
    static constexpr std::array<QStringView, 12> months = {
        u"jan", u"feb", u"mar", u"apr", u"may", u"jun",
        u"jul", u"aug", u"sep", u"oct", u"nov", u"dec",
    };
    // The table is in lower case, so "MAR" and "Mar" both match index 2 and give month 3.
    const QString lower = name.toString().toLower();
    for (int i = 0; i < int(months.size()); ++i) {
        if (lower == months[i])
            return i + 1;
    }
    return std::nullopt;
}

// Removes the home banking prefix from a description, first match only.
QString withoutHomeBankingPrefix(const QString &description)
{
    // The longer prefixes have to come first. With "Home banking " in front, "Home banking Deposit
    // Payroll" would keep the word "Deposit".
    for (QStringView prefix : {QStringView(u"Home banking Withdrawal "),
                               QStringView(u"Home banking Deposit "),
                               QStringView(u"Home banking ")}) {
        if (description.startsWith(prefix, Qt::CaseInsensitive))
            return description.mid(prefix.size());
    }
    return description;
}

// The word boundary and the digits keep the match narrow: "Transfer to Share 09" counts, while
// "into share 5" and "to share costs" do not.
bool isShareTransfer(const QString &description)
{
    static const QRegularExpression re = makeRegex(QStringLiteral("(?i)\\b(to|from)\\s+share\\s+\\d+"));
    return re.match(description).hasMatch();
}

// The order of the list is the order of preference. Pointers spare copying the texts that are not
// chosen, so the strings must outlive the call.
QString firstNonEmpty(std::initializer_list<const QString *> texts)
{
    for (const QString *text : texts) {
        if (!text->isEmpty())
            return *text;
    }
    return {};
}

} // namespace

// Decides whether a row is a heading. It needs a date, a description and either an amount column
// or both a debit and a credit column; "Date,Payee,Debit" alone is refused. The remaining columns
// are optional and stay unset when missing.
std::optional<Columns> columnsFromHeader(const QStringList &header)
{
    QStringList cells;
    cells.reserve(header.size());
    for (const QString &cell : header)
        cells.append(cell.trimmed().toLower());

    Columns c;
    // Where a file has several date columns, the posting date is preferred to the transaction
    // date.
    const auto date = findColumn(cells, {u"posting date", u"posted date", u"date", u"transaction date", u"post date"});
    const auto description = findColumn(cells, {u"description", u"payee", u"name", u"transaction description", u"merchant"});
    c.amount = findColumn(cells, {u"amount", u"transaction amount"});
    c.debit = findColumn(cells, {u"debit", u"debits", u"withdrawal", u"withdrawals", u"debit amount"});
    c.credit = findColumn(cells, {u"credit", u"credits", u"deposit", u"deposits", u"credit amount"});
    if (!date || !description || !(c.amount || (c.debit && c.credit)))
        return std::nullopt;
    c.date = *date;
    c.description = *description;
    c.transactionID = findColumn(cells, {u"transaction id", u"id"});
    c.effectiveDate = findColumn(cells, {u"effective date"});
    c.transactionType = findColumn(cells, {u"transaction type"});
    c.status = findColumn(cells, {u"posting status", u"status"});
    c.checkNumber = findColumn(cells, {u"check number", u"check #", u"check"});
    c.reference = findColumn(cells, {u"reference number", u"reference"});
    c.category = findColumn(cells, {u"transaction category", u"category"});
    c.type = findColumn(cells, {u"type"});
    c.balance = findColumn(cells, {u"balance", u"running balance", u"ledger balance"});
    c.memo = findColumn(cells, {u"memo", u"notes"});
    c.extendedDescription = findColumn(cells, {u"extended description"});
    return c;
}

// The first row that passes as a heading wins, so lines such as an account title may stand above
// it. The search stops after headingSearchRows rows.
std::optional<Heading> findHeading(const QList<QStringList> &rows)
{
    const int count = std::min<qsizetype>(rows.size(), headingSearchRows);
    for (int i = 0; i < count; ++i) {
        if (auto columns = columnsFromHeader(rows.at(i)))
            return Heading{i, *columns};
    }
    return std::nullopt;
}

bool isBankCSV(QStringView text)
{
    // Splitting only the rows that findHeading looks at gives the same answer as splitting the
    // whole text.
    return findHeading(csvParseFirstRows(text, headingSearchRows)).has_value();
}

// The patterns check only the number of digits; whether the day exists is left to makeDay. Text
// around the date, such as a time of day, fails every form, so the result is then empty.
std::optional<QDate> parseDate(QStringView text)
{
    // The forms are tried in this order and the first that reads the whole text wins. Each
    // number field takes only its own count of digits, so "3/5/24" never reads as the year 24.
    enum Order { MonthDayYear, YearMonthDay, MonthNameDayYear };
    struct Form
    {
        QRegularExpression re;
        Order order;
        bool twoDigitYear = false;
    };
    // Built once and shared by later calls. The capture groups of each pattern must stand in the
    // order that its Order value names, because the switch below reads them by number.
    static const std::array<Form, 6> forms = {{
        {makeRegex(QStringLiteral("\\A([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})\\z")), MonthDayYear},
        {makeRegex(QStringLiteral("\\A([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})\\z")), YearMonthDay},
        {makeRegex(QStringLiteral("\\A([0-9]{1,2})/([0-9]{1,2})/([0-9]{2})\\z")), MonthDayYear, true},
        {makeRegex(QStringLiteral("\\A([0-9]{1,2})-([0-9]{1,2})-([0-9]{4})\\z")), MonthDayYear},
        {makeRegex(QStringLiteral("\\A([0-9]{4})/([0-9]{1,2})/([0-9]{1,2})\\z")), YearMonthDay},
        {makeRegex(QStringLiteral("\\A([A-Za-z]{3})\\s+([0-9]{1,2}),\\s*([0-9]{4})\\z")), MonthNameDayYear},
    }};

    for (const Form &form : forms) {
        const auto m = form.re.match(text);
        if (!m.hasMatch())
            continue;
        int year = 0, month = 0, day = 0;
        switch (form.order) {
        case MonthDayYear:
            month = number(m.capturedView(1));
            day = number(m.capturedView(2));
            year = number(m.capturedView(3));
            break;
        case YearMonthDay:
            year = number(m.capturedView(1));
            month = number(m.capturedView(2));
            day = number(m.capturedView(3));
            break;
        case MonthNameDayYear: {
            const auto named = monthFromName(m.capturedView(1));
            // Inside the switch, continue belongs to the loop over the forms, so an unknown month
            // name moves on to the next form.
            if (!named)
                continue;
            month = *named;
            day = number(m.capturedView(2));
            year = number(m.capturedView(3));
            break;
        }
        }
        // A two-digit year is placed in the 2000s: "3/5/24" is 2024 and "3/5/99" is 2099.
        if (form.twoDigitYear)
            year += 2000;
        // A refused day does not end the search; the remaining forms are still tried.
        if (auto result = UtcCalendar::makeDay(year, month, day))
            return result;
    }
    return std::nullopt;
}

std::optional<Decimal> money(QStringView text)
{
    return csvAmount(text, Parentheses::Negative);
}

// Counts the neighbouring pairs whose printed balances do not follow from each other, as a measure
// of how wrong an order is. A pair with a balance missing is passed over, so a file without
// balances scores 0 in either direction.
int chain(const QList<Line> &lines)
{
    int breaks = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const Line &previous = lines.at(i - 1);
        const Line &current = lines.at(i);
        if (previous.balance && current.balance && *previous.balance + current.amount != *current.balance)
            ++breaks;
    }
    return breaks;
}

// Turns the rows under the heading into dated, signed lines with the oldest first, and adds a
// warning for each row it has to drop for its date or amount. Both parse() and preview() go
// through here, so they agree on which rows count.
QList<Line> lines(const QList<QStringList> &rows, int headingIndex, const Columns &columns,
                  QStringList &warnings)
{
    QList<Line> result;
    int pending = 0;
    for (int i = headingIndex + 1; i < rows.size(); ++i) {
        const QStringList &row = rows.at(i);
        const QString n = QString::number(i + 1);
        // Must come before the date check, or each blank line would be reported as an unreadable
        // date.
        if (isBlankRow(row))
            continue;
        // Pending rows are counted before their date is read, so one without a date gives no date
        // warning. They are reported together in one line after the loop.
        if (columns.status && trimmedCell(row, columns.status).toLower().startsWith(u"pending")) {
            ++pending;
            continue;
        }

        const QString dateText = trimmedCell(row, columns.date);
        const auto date = parseDate(dateText);
        if (!date) {
            warnings.append(unreadableDateWarning(i, dateText));
            continue;
        }

        std::optional<Decimal> amount;
        if (columns.amount) {
            amount = money(trimmedCell(row, columns.amount));
            // Some exports print amounts without a sign and put the direction in the type: 50.00
            // with "Debit" becomes -50.00. An amount that is already negative stays as it is.
            if (amount && amount->isPositive()
                && trimmedCell(row, columns.transactionType).toLower() == u"debit")
                amount = -*amount;
        }
        // Reached when there is no amount column or its cell does not read; the debit and credit
        // cells then decide.
        if (!amount) {
            const Decimal debit = money(trimmedCell(row, columns.debit)).value_or(Decimal());
            const Decimal credit = money(trimmedCell(row, columns.credit)).value_or(Decimal());
            // With an amount column and nothing in debit or credit either, the row has no usable
            // figure and is dropped. Without an amount column the same row is kept with an amount
            // of 0.
            if (debit.isZero() && credit.isZero() && columns.amount) {
                warnings.append(QStringLiteral("Row %1: no amount").arg(n));
                continue;
            }
            // Taking absolute values makes the sign in the cell irrelevant: a debit written 20.00
            // or -20.00 gives 0 - 20 = -20 either way.
            amount = credit.abs() - debit.abs();
        }

        std::optional<Decimal> balance;
        if (columns.balance)
            balance = money(trimmedCell(row, columns.balance));

        result.append(Line{row, *date, *amount, balance, i});
    }
    if (pending > 0) {
        warnings.append(QStringLiteral("Skipped %1 pending transaction(s); import again once they post.")
                            .arg(pending));
    }

    if (result.size() >= 2) {
        const QDate first = result.first().date;
        const QDate last = result.last().date;
        // Only the two ends are compared, to tell a file with the newest row first. Reversing it,
        // rather than sorting by date, also turns the rows within one day the right way round,
        // which the balance check in parse() depends on.
        if (first > last) {
            std::reverse(result.begin(), result.end());
        } else if (first == last) {
            // When both ends share a day, the dates cannot tell the direction, so the balances do.
            // Rows of -10 with balance 70 and then -20 with balance 80 break in file order (70 -
            // 20 is not 80) but fit when reversed (80 - 10 = 70). On a tie the file order stays.
            QList<Line> reversed(result.crbegin(), result.crend());
            if (chain(reversed) < chain(result))
                result = std::move(reversed);
        }
    }
    return result;
}

// Splits the text, finds the heading, has lines() read and order the rows, then walks them once to
// build transactions, give ids and follow the balance. That walk needs the oldest row first, as
// both the running balance and the period depend on it.
ParsedStatement parse(QStringView text, const QString &fileName, const BankCSVLabel &label)
{
    const QList<QStringList> rows = csvParse(text);
    const auto heading = findHeading(rows);
    if (!heading) {
        return ParsedStatement::withWarning(
            fileName, QStringLiteral("No Date / Description / Amount columns found — is this a bank transaction export?"));
    }
    const Columns &c = heading->columns;

    ParsedStatement statement;
    statement.fileName = fileName;

    const QList<Line> found = lines(rows, heading->index, c, statement.warnings);
    if (auto warning = unclosedQuoteWarning(text, rows))
        statement.warnings.append(*warning);

    QHash<QString, int> uses;   // how often each id was wanted
    QSet<QString> taken;        // every id given, so "#2" never repeats an id already given
    // The latest known balance, unset until a row prints one.
    std::optional<Decimal> running;
    int mismatches = 0;

    statement.transactions.reserve(found.size());
    for (int k = 0; k < found.size(); ++k) {
        const Line &line = found.at(k);
        const QStringList &row = line.row;
        const QString description = trimmedCell(row, c.description);
        const QString shortened = withoutHomeBankingPrefix(description);
        const QString extended = trimmedCell(row, c.extendedDescription);
        const QString typeCell = trimmedCell(row, c.type);
        const QString transactionType = trimmedCell(row, c.transactionType);
        const QString category = trimmedCell(row, c.category);
        const QString memo = trimmedCell(row, c.memo);
        const QString checkNumber = trimmedCell(row, c.checkNumber);
        const QString effective = trimmedCell(row, c.effectiveDate);
        const QString reference = trimmedCell(row, c.reference);
        const QString bankID = trimmedCell(row, c.transactionID);

        Transaction t;
        t.date = line.date;
        t.amount = line.amount;
        t.account = label.account;
        t.institution = label.institution;
        t.sourceFile = fileName;
        t.page = 1;
        // The shortened description is shown to the user, while the checks below compare against
        // the full one.
        t.merchant = firstNonEmpty({&shortened, &extended, &typeCell, &transactionType});

        t.type = firstNonEmpty({&typeCell, &category, &transactionType});
        // The bank gave no type at all, so the sign chooses; an amount of zero counts as a
        // deposit.
        if (t.type.isEmpty())
            t.type = line.amount.isNegative() ? QStringLiteral("Withdrawal") : QStringLiteral("Deposit");
        // Replaces even a type that the bank gave, because isInternalTransfer() goes by this
        // wording to recognise a move between the holder's own shares.
        if (isShareTransfer(description))
            t.type = QStringLiteral("Transfer Between Shares");

        // Left out when it only repeats the description in other letter case. The memo below is
        // held back in the same way when it adds nothing.
        if (!extended.isEmpty() && extended.compare(description, Qt::CaseInsensitive) != 0)
            t.details.append(extended);
        if (!memo.isEmpty() && memo != description && memo != extended)
            t.details.append(QStringLiteral("Memo: ") + memo);
        if (!checkNumber.isEmpty())
            t.details.append(QStringLiteral("Check #") + checkNumber);
        if (!category.isEmpty())
            t.details.append(QStringLiteral("Bank category: ") + category);
        // The two cells are compared as text, so the same day written "3/5/2024" and "03/05/2024"
        // still adds the line.
        if (!effective.isEmpty() && effective != trimmedCell(row, c.date))
            t.details.append(QStringLiteral("Effective ") + effective);
        if (!reference.isEmpty())
            t.details.append(QStringLiteral("Ref ") + reference);

        // The bank's own id is preferred, then the reference number. Ids built from either leave
        // out the file name, so the same row in another export gets the same id. Failing both, the
        // id is the file name and the position among the ordered lines.
        const QString key = bankID.isEmpty() ? reference : bankID;
        const QString id = key.isEmpty() ? fileName + u'#' + QString::number(k + 1)
                                         : QStringLiteral("bankcsv:") + key;
        int &count = uses[id];
        ++count;
        QString unique = id;
        // Three rows that want "A" get "A", "A#2" and "A#3". The set covers the other clash: if a
        // later row's own id is "A#2", it is that row's first use, yet the id is taken, so it
        // becomes "A#2#2".
        if (count > 1 || taken.contains(unique)) {
            for (int j = std::max(count, 2);; ++j) {
                unique = id + u'#' + QString::number(j);
                if (!taken.contains(unique)) {
                    // Remembers the number given, so the next repeat of this id starts searching
                    // after it.
                    count = j;
                    break;
                }
            }
        }
        taken.insert(unique);
        t.id = unique;

        // A printed balance is compared with the one carried so far and then replaces it, so a
        // single gap counts once and does not spoil the rows after it. The first printed balance
        // has nothing to be compared with.
        if (line.balance) {
            if (running && *running + line.amount != *line.balance)
                ++mismatches;
            running = line.balance;
        } else if (running) {
            *running += line.amount;
        }
        // Rows before the first printed balance get 0.
        t.balance = running.value_or(Decimal());

        statement.transactions.append(std::move(t));
    }

    if (!found.isEmpty()) {
        statement.periodStart = found.first().date;
        statement.periodEnd = found.last().date;
    }

    if (!c.balance) {
        statement.warnings.append(label.account
                                  + QStringLiteral(": no Balance column, so the totals couldn't be checked"));
    } else if (mismatches > 0) {
        statement.warnings.append(label.account
                                  + QStringLiteral(": %1 row(s) don't agree with the running balance").arg(mismatches));
    }
    return statement;
}

// Reads the file as parse() would but builds no transactions. An empty result means that the file
// could not be read or holds no heading; a heading with no usable rows gives a preview with 0
// rows.
std::optional<BankCSVPreview> preview(const QString &path)
{
    const auto text = readUtf8File(path);
    if (!text)
        return std::nullopt;
    const QList<QStringList> rows = csvParse(*text);
    const auto heading = findHeading(rows);
    if (!heading)
        return std::nullopt;

    // The warnings are collected only because lines() asks for a list; parse() reports them on the
    // actual import.
    QStringList ignored;
    const QList<Line> found = lines(rows, heading->index, heading->columns, ignored);

    BankCSVPreview result;
    result.rows = int(found.size());
    if (found.isEmpty())
        return result;
    result.first = found.first().date;
    result.last = found.last().date;
    result.endingBalance = found.last().balance;
    // Walks back from the newest line and stops at four different descriptions, so repeats do not
    // use up the samples.
    for (auto it = found.crbegin(); it != found.crend() && result.sampleDescriptions.size() < 4; ++it) {
        const QString description = trimmedCell(it->row, heading->columns.description);
        if (!description.isEmpty() && !result.sampleDescriptions.contains(description))
            result.sampleDescriptions.append(description);
    }
    return result;
}

} // namespace bank

// ---------------------------------------------------------------------------------------------
// Venmo statements

namespace venmo {

namespace {

// Positions of the cells in an activity row. A column that is missing stays at -1, which
// trimmedCell reads as empty, so only the columns that parse() insists on need a check.
struct Columns
{
    int id = -1;
    int datetime = -1;
    int type = -1;
    int amount = -1;
    int status = -1;
    int note = -1;
    int sender = -1;
    int recipient = -1;
    int fee = -1;
    int funding = -1;
    int destination = -1;
    int beginningBalance = -1;
    int endingBalance = -1;
    int terminalLocation = -1;

    explicit Columns(const QStringList &heading)
    {
        // Matches the whole cell by case and without trimming, unlike the bank headings. indexOf
        // gives -1 when the name is not there.
        auto find = [&heading](QStringView name) { return int(heading.indexOf(name)); };
        id = find(u"ID");
        datetime = find(u"Datetime");
        type = find(u"Type");
        amount = find(u"Amount (total)");
        status = find(u"Status");
        note = find(u"Note");
        sender = find(u"From");
        recipient = find(u"To");
        fee = find(u"Amount (fee)");
        funding = find(u"Funding Source");
        destination = find(u"Destination");
        beginningBalance = find(u"Beginning Balance");
        endingBalance = find(u"Ending Balance");
        terminalLocation = find(u"Terminal Location");
    }
};

// One activity row waiting to be mapped.
struct Raw
{
    QStringList row;
    QDate day;
    // Ranges from 0 to 86399 and puts the activities of one day in order.
    int secondOfDay = 0;
    int order = 0;
};

// Takes only the full form, such as 2024-03-01T09:00:00; a date alone or a zone at the end is
// refused. The pattern checks digits, so makeDay and QTime still have to turn away a 30 February
// or an hour of 25.
std::optional<std::pair<QDate, int>> parseDateTime(QStringView text)
{
    static const QRegularExpression re = makeRegex(QStringLiteral(
        "\\A([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})\\z"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const auto day = UtcCalendar::makeDay(m.capturedView(1).toInt(), m.capturedView(2).toInt(),
                                          m.capturedView(3).toInt());
    const QTime time(m.capturedView(4).toInt(), m.capturedView(5).toInt(), m.capturedView(6).toInt());
    if (!day || !time.isValid())
        return std::nullopt;
    return std::pair{*day, time.msecsSinceStartOfDay() / 1000};
}

// Takes the handle from the first parentheses in the very first cell: "Account Statement - (
// @demo-user )" gives "Venmo (@demo-user)". Without a handle the name is plain "Venmo".
QString accountName(const QList<QStringList> &rows)
{
    if (rows.isEmpty() || rows.first().isEmpty())
        return QStringLiteral("Venmo");
    static const QRegularExpression re = makeRegex(QStringLiteral("\\(@?[^)]+\\)"));
    const auto m = re.match(rows.first().first());
    if (!m.hasMatch())
        return QStringLiteral("Venmo");

    QStringView handle = m.capturedView(0);
    auto trimmable = [](QChar ch) { return ch == u'(' || ch == u')' || ch.isSpace(); };
    while (!handle.isEmpty() && trimmable(handle.front()))
        handle = handle.sliced(1);
    while (!handle.isEmpty() && trimmable(handle.back()))
        handle.chop(1);
    // Parentheses holding only blanks match the pattern but are trimmed away to nothing.
    if (handle.isEmpty())
        return QStringLiteral("Venmo");
    const QString name = handle.startsWith(u'@') ? handle.toString() : u'@' + handle.toString();
    return QStringLiteral("Venmo (") + name + u')';
}

// The name that appears most often as sender or recipient. On a tie (a statement of one
// payment), the name that stands where the holder would (sending money out, receiving money
// in) is preferred, then the one seen first.
QString accountHolder(const QList<Raw> &kept, const Columns &c)
{
    struct Tally
    {
        int count = 0;
        int asHolder = 0;
    };
    QHash<QString, Tally> tallies;
    // Keeps the names in the order they appeared. A QHash has no order to rely on, and the last
    // tie-break needs one.
    QStringList seen;
    for (const Raw &raw : kept) {
        const Decimal amount = money(trimmedCell(raw.row, c.amount)).value_or(Decimal());
        for (int column : {c.sender, c.recipient}) {
            const QString name = trimmedCell(raw.row, column);
            if (name.isEmpty())
                continue;
            if (!tallies.contains(name))
                seen.append(name);
            Tally &tally = tallies[name];
            ++tally.count;
            // Money going out points to the sender as the holder, money coming in to the
            // recipient. An amount of zero, or one that does not read, points to neither.
            if (column == c.sender ? amount.isNegative() : amount.isPositive())
                ++tally.asHolder;
        }
    }
    QString holder;
    Tally best;
    for (const QString &name : seen) {
        const Tally tally = tallies.value(name);
        // Strictly greater, so a full tie leaves the name seen first. For a single payment of -25
        // from "Demo User" to "Pat" both count 1, but only "Demo User" stands where a holder
        // would, and wins.
        if (tally.count > best.count || (tally.count == best.count && tally.asHolder > best.asHolder)) {
            best = tally;
            holder = name;
        }
    }
    return holder;
}

// These activities moved no money, so counting them would upset the balance. Other words, such as
// "Issued", are kept.
bool isSkippedStatus(const QString &status)
{
    static const QStringList skipped = {
        QStringLiteral("failed"), QStringLiteral("canceled"), QStringLiteral("cancelled"),
        QStringLiteral("declined"), QStringLiteral("rejected"), QStringLiteral("refunded"),
    };
    return skipped.contains(status.toLower());
}

} // namespace

// Looks for the three phrases anywhere in the raw text, which avoids splitting it. A file may pass
// here and still be refused by parse(), which needs whole heading cells.
bool isVenmo(QStringView text)
{
    return text.contains(u"Account Activity") && text.contains(u"Amount (total)")
        && text.contains(u"Funding Source");
}

std::optional<Decimal> money(QStringView text)
{
    return csvAmount(text, Parentheses::NotANumber);
}

// Collects the rows that count, sorts them by time, and only then works out the holder, the
// running balance and the ids, since the last two depend on the order. The balances from the
// summary rows serve as the start and as the final check.
ParsedStatement parse(QStringView text, const QString &fileName)
{
    const QList<QStringList> rows = csvParse(text);
    const QString account = accountName(rows);

    qsizetype headingIndex = -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).contains(u"Amount (total)") && rows.at(i).contains(u"Datetime")) {
            headingIndex = i;
            break;
        }
    }
    if (headingIndex < 0)
        return ParsedStatement::withWarning(
            fileName, QStringLiteral("No Venmo account activity found — is this a Venmo statement CSV?"));
    const Columns c(rows.at(headingIndex));
    // Amount (total) and Datetime are known to be there from the search above. The other columns
    // may be missing and then read as empty.
    if (c.id < 0 || c.type < 0)
        return ParsedStatement::withWarning(fileName, QStringLiteral("Unrecognized Venmo CSV columns"));

    ParsedStatement statement;
    statement.fileName = fileName;

    std::optional<Decimal> beginning;
    std::optional<Decimal> ending;
    QList<Raw> kept;
    for (qsizetype i = headingIndex + 1; i < rows.size(); ++i) {
        const QStringList &row = rows.at(i);
        // What follows belongs to a separate section, so neither its activities nor its balances
        // may enter this account.
        if (trimmedCell(row, 0).startsWith(u"Cryptocurrency"))
            break;
        // A row without an ID is a summary. The first beginning balance that reads is kept, while
        // each later ending balance that reads replaces the one before, so the two span the whole
        // statement.
        if (trimmedCell(row, c.id).isEmpty()) {
            if (!beginning)
                beginning = money(trimmedCell(row, c.beginningBalance));
            if (auto value = money(trimmedCell(row, c.endingBalance)))
                ending = value;
            continue;
        }
        // Comes before the date check, so a declined row with an unreadable date gives no warning.
        if (c.status >= 0 && isSkippedStatus(trimmedCell(row, c.status)))
            continue;
        const QString dateText = trimmedCell(row, c.datetime);
        const auto when = parseDateTime(dateText);
        if (!when) {
            statement.warnings.append(unreadableDateWarning(i, dateText));
            continue;
        }
        kept.append(Raw{row, when->first, when->second, int(i)});
    }
    if (auto warning = unclosedQuoteWarning(text, rows))
        statement.warnings.append(*warning);

    // File order settles activities that share the same second, so balances and numbering come out
    // the same on each run.
    std::stable_sort(kept.begin(), kept.end(), [](const Raw &a, const Raw &b) {
        if (a.day != b.day)
            return a.day < b.day;
        if (a.secondOfDay != b.secondOfDay)
            return a.secondOfDay < b.secondOfDay;
        return a.order < b.order;
    });

    const QString holder = accountHolder(kept, c);
    // With no beginning balance the sum starts at 0, so the balances show only the change; the
    // warning at the end says that the totals could not be verified.
    Decimal running = beginning.value_or(Decimal());
    int counter = 0;

    for (const Raw &raw : kept) {
        const QStringList &row = raw.row;
        const Decimal amount = money(trimmedCell(row, c.amount)).value_or(Decimal());
        // The fee is zero or negative whichever way the cell is signed: "$1.75" and "- $1.75" both
        // give -1.75.
        const Decimal fee = -money(trimmedCell(row, c.fee)).value_or(Decimal()).abs();
        const QString note = trimmedCell(row, c.note).replace(QStringLiteral(":venmo_dollar:"), QStringLiteral("💵"));
        const QString funding = trimmedCell(row, c.funding);
        const QString sender = trimmedCell(row, c.sender);
        const QString recipient = trimmedCell(row, c.recipient);
        // The other side of the payment, seen from the holder.
        const QString party = sender == holder ? recipient : sender;
        const QString typeWord = trimmedCell(row, c.type);
        const QString t = typeWord.toLower();

        // A payment made with a card or bank account never touches the Venmo balance.
        const bool fundedOutside = !funding.isEmpty() && funding.toLower() != u"venmo balance";
        // Only money going out is exempt. Adding $30 from a bank account also names an outside
        // source, but it does raise the balance.
        const bool paidFromOutside = fundedOutside && amount.isNegative();
        if (!paidFromOutside)
            running += amount;

        QString type;
        QString merchant;
        QStringList details;
        auto addNote = [&] {
            if (!note.isEmpty())
                details.append(QStringLiteral("Note: ") + note);
        };
        if (t == u"payment" || t == u"charge") {
            // Zero counts as sent, which is also where an unreadable amount ends up.
            type = amount.isPositive() ? QStringLiteral("Payment Received") : QStringLiteral("Payment Sent");
            if (t == u"charge")
                type += QStringLiteral(" (Request)");
            merchant = party.isEmpty() ? typeWord : party;
            addNote();
        } else if (t == u"venmo card transaction" || t == u"card transaction" || t == u"merchant transaction") {
            type = QStringLiteral("Card Purchase");
            // Here the note stands in for a missing merchant and is not added to the details.
            merchant = recipient.isEmpty() ? note : recipient;
            const QString location = trimmedCell(row, c.terminalLocation);
            if (!location.isEmpty() && location.toLower() != u"venmo")
                merchant += u' ' + QString(location).remove(u',');
        } else if (t.contains(u"transfer")) {
            // Reached by any type holding the word "transfer", such as "Standard Transfer" or
            // "Instant Transfer". The fee line below looks for this exact text to choose its name.
            type = QStringLiteral("Transfer to Bank");
            const QString destination = trimmedCell(row, c.destination);
            merchant = typeWord + QStringLiteral(" to ") + (destination.isEmpty() ? QStringLiteral("bank") : destination);
        } else if (t.contains(u"add funds")) {
            type = QStringLiteral("Add Funds from Card");
            merchant = typeWord + QStringLiteral(" from ") + (funding.isEmpty() ? QStringLiteral("card") : funding);
        } else {
            type = typeWord;
            merchant = !party.isEmpty() ? party : (!note.isEmpty() ? note : typeWord);
            addNote();
        }

        if (paidFromOutside)
            details.append(QStringLiteral("Paid with ") + funding + QStringLiteral(" (not from the balance)"));
        // "Venmo Rewards" is listed as "Rewards"; the match ignores letter case.
        const QString statementType = QString(typeWord).remove(QStringLiteral("Venmo "), Qt::CaseInsensitive);
        if (!statementType.isEmpty())
            details.append(QStringLiteral("Statement type: ") + statementType);
        details.append(QStringLiteral("ID ") + trimmedCell(row, c.id));

        Transaction main;
        main.date = raw.day;
        // The balance after the whole row, fee included. The fee line copies it, so both lines
        // show the same figure.
        main.balance = running;
        main.account = account;
        main.sourceFile = fileName;
        main.page = 1;
        main.id = fileName + u'#' + QString::number(++counter);
        // For a total of -101.75 with a fee of -1.75 this gives -100, and the two lines add up to
        // the total again.
        main.amount = amount - fee;   // the total includes the fee, which gets its own line
        main.type = type;
        main.merchant = merchant;
        main.details = details;

        if (fee.isZero()) {
            statement.transactions.append(std::move(main));
            continue;
        }
        // Copied before main is moved into the list, so that date, account, balance and source
        // carry over.
        Transaction feeLine = main;
        feeLine.id = fileName + u'#' + QString::number(++counter);
        feeLine.amount = fee;
        feeLine.type = QStringLiteral("Fee");
        feeLine.merchant = type == u"Transfer to Bank" ? typeWord + QStringLiteral(" Fee")
                                                       : QStringLiteral("Transaction Fee");
        // Names the transaction that the fee belongs to and repeats its details, so the line can
        // be understood on its own.
        feeLine.details = QStringList{QStringLiteral("Fee on: ") + merchant} + details;
        statement.transactions.append(std::move(main));
        statement.transactions.append(std::move(feeLine));
    }

    if (!kept.isEmpty()) {
        statement.periodStart = kept.first().day;
        statement.periodEnd = kept.last().day;
    }

    // Both ends are needed to check the sum. Otherwise the computed balance has to equal the
    // printed one exactly, with no tolerance for rounding.
    if (!beginning || !ending) {
        statement.warnings.append(account
                                  + QStringLiteral(": couldn't find the beginning/ending balance to verify the totals"));
    } else if (running != *ending) {
        statement.warnings.append(account
                                  + QStringLiteral(": beginning balance %1 + activity = %2, but the statement's ending balance is %3")
                                        .arg(beginning->toString(), running.toString(), ending->toString()));
    }
    return statement;
}

} // namespace venmo

// ---------------------------------------------------------------------------------------------
// The dispatcher's CSV branch

namespace {

bool isCsvPath(const QString &path)
{
    return QFileInfo(path).suffix().toLower() == u"csv";
}

// Venmo is tried first, as its test is the more specific one, then a bank heading within the first
// rows. A bank export gives transactions only with a label, since parse() takes the account and
// institution from it.
ParsedStatement parseCsv(const QString &path, const std::optional<BankCSVLabel> &label,
                         const QString &name)
{
    // A file that cannot be read, or is not UTF-8, becomes empty text and so ends in the last
    // warning as not recognised.
    const QString text = readUtf8File(path).value_or(QString());
    if (venmo::isVenmo(text)) {
        ParsedStatement statement = venmo::parse(text, QFileInfo(path).fileName());
        // venmo::parse leaves the institution unset, so it is filled in here.
        statement.stampInstitution(QStringLiteral("Venmo"));
        return statement;
    }
    if (bank::findHeading(csvParseFirstRows(text, BankCSVParser::headingSearchRows))) {
        if (label)
            return bank::parse(text, name, *label);
        return ParsedStatement::withWarning(
            name, QStringLiteral("This bank export doesn't say which bank or account it's from; choose them when importing."));
    }
    return ParsedStatement::withWarning(
        name, QStringLiteral("Not a recognized statement CSV (Venmo statements and bank transaction exports are supported)."));
}

} // namespace

// Makes the same tests in the same order as parseCsv, so it answers true just where that function
// would ask for a label. An unreadable file gives false.
bool needsLabel(const QString &path)
{
    if (!isCsvPath(path))
        return false;
    const auto text = readUtf8File(path);
    if (!text || venmo::isVenmo(*text))
        return false;
    // The heading is looked for in the first rows only: splitting the rest of a large export
    // would only be thrown away.
    return bank::findHeading(csvParseFirstRows(*text, BankCSVParser::headingSearchRows)).has_value();
}

ParsedStatement parseStatement(const QString &path, const std::optional<BankCSVLabel> &label,
                               const std::optional<QString> &sourceName)
{
    // The source name, when given, replaces the name on disk in the statement, for instance when
    // the file was copied under another name.
    const QString name = sourceName ? *sourceName : QFileInfo(path).fileName();
    ParsedStatement statement = isCsvPath(path) ? parseCsv(path, label, name) : ParsedStatement::withWarning(name, QStringLiteral("not a CSV path"));
    // Every reader's sums and differences pass here, so none of them hands on a value that
    // could neither be shown nor written to the workspace file.
    statement.refuseAmountsNotANumber();
    return statement;
}

} // namespace bw::reference
