#include "BankCSVParser.h"

#include "CSV.h"
#include "Json.h"
#include "Regex.h"
#include "StatementText.h"
#include "UtcCalendar.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <initializer_list>

namespace bw {

// ---------------------------------------------------------------------------------------------
// BankCSVLabel

void BankCSVLabel::writeJson(JsonWriter &writer) const
{
    writer.startObject();
    writer.key("account");
    writer.string(account);
    writer.key("institution");
    writer.string(institution);
    writer.endObject();
}

JsonValue BankCSVLabel::toJson() const
{
    return JsonValue::object({
        {QStringLiteral("account"), JsonValue::string(account)},
        {QStringLiteral("institution"), JsonValue::string(institution)},
    });
}

std::optional<BankCSVLabel> BankCSVLabel::fromJson(const JsonValue &value, QString *error)
{
    auto fail = [error](const QString &reason) -> std::optional<BankCSVLabel> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (!value.isObject())
        return fail(QStringLiteral("A bank export label is not a JSON object."));

    BankCSVLabel label;
    for (auto [key, field] : {std::pair{u"account", &label.account},
                              std::pair{u"institution", &label.institution}}) {
        const JsonValue *member = value.find(key);
        if (!member)
            return fail(QStringLiteral("A bank export label has no “%1”.").arg(key));
        if (!member->isString())
            return fail(QStringLiteral("A bank export label's “%1” is not a string.").arg(key));
        *field = member->text();
    }
    return label;
}

size_t qHash(const BankCSVLabel &label, size_t seed) noexcept
{
    return qHashMulti(seed, label.institution, label.account);
}

namespace BankCSVParser {
namespace {

QString trimmedCell(const QStringList &row, std::optional<int> column)
{
    return bw::trimmedCell(row, column.value_or(-1));
}

bool isBlankRow(const QStringList &row)
{
    for (const QString &field : row) {
        if (!field.trimmed().isEmpty())
            return false;
    }
    return true;
}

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
    for (QStringView prefix : {QStringView(u"Home banking Withdrawal "),
                               QStringView(u"Home banking Deposit "),
                               QStringView(u"Home banking ")}) {
        if (description.startsWith(prefix, Qt::CaseInsensitive))
            return description.mid(prefix.size());
    }
    return description;
}

bool isShareTransfer(const QString &description)
{
    static const QRegularExpression re = makeRegex(QStringLiteral("(?i)\\b(to|from)\\s+share\\s+\\d+"));
    return re.match(description).hasMatch();
}

QString firstNonEmpty(std::initializer_list<const QString *> texts)
{
    for (const QString *text : texts) {
        if (!text->isEmpty())
            return *text;
    }
    return {};
}

} // namespace

std::optional<Columns> Columns::fromHeader(const QStringList &header)
{
    QStringList cells;
    cells.reserve(header.size());
    for (const QString &cell : header)
        cells.append(cell.trimmed().toLower());

    Columns c;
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

std::optional<Heading> findHeading(const QList<QStringList> &rows)
{
    const int count = std::min<qsizetype>(rows.size(), headingSearchRows);
    for (int i = 0; i < count; ++i) {
        if (auto columns = Columns::fromHeader(rows.at(i)))
            return Heading{i, *columns};
    }
    return std::nullopt;
}

bool isBankCSV(QStringView text)
{
    return findHeading(CSV::parseFirstRows(text, headingSearchRows)).has_value();
}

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
            if (!named)
                continue;
            month = *named;
            day = number(m.capturedView(2));
            year = number(m.capturedView(3));
            break;
        }
        }
        if (form.twoDigitYear)
            year += 2000;
        if (auto result = UtcCalendar::makeDay(year, month, day))
            return result;
    }
    return std::nullopt;
}

std::optional<Decimal> money(QStringView text)
{
    return csvAmount(text, Parentheses::Negative);
}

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

QList<Line> lines(const QList<QStringList> &rows, int headingIndex, const Columns &columns,
                  QStringList &warnings)
{
    QList<Line> result;
    int pending = 0;
    for (int i = headingIndex + 1; i < rows.size(); ++i) {
        const QStringList &row = rows.at(i);
        const QString n = QString::number(i + 1);
        if (isBlankRow(row))
            continue;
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
            if (amount && amount->isPositive()
                && trimmedCell(row, columns.transactionType).toLower() == u"debit")
                amount = -*amount;
        }
        if (!amount) {
            const Decimal debit = money(trimmedCell(row, columns.debit)).value_or(Decimal());
            const Decimal credit = money(trimmedCell(row, columns.credit)).value_or(Decimal());
            if (debit.isZero() && credit.isZero() && columns.amount) {
                warnings.append(QStringLiteral("Row %1: no amount").arg(n));
                continue;
            }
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
        if (first > last) {
            std::reverse(result.begin(), result.end());
        } else if (first == last) {
            QList<Line> reversed(result.crbegin(), result.crend());
            if (chain(reversed) < chain(result))
                result = std::move(reversed);
        }
    }
    return result;
}

ParsedStatement parse(QStringView text, const QString &fileName, const BankCSVLabel &label)
{
    const QList<QStringList> rows = CSV::parse(text);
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
        t.merchant = firstNonEmpty({&shortened, &extended, &typeCell, &transactionType});

        t.type = firstNonEmpty({&typeCell, &category, &transactionType});
        if (t.type.isEmpty())
            t.type = line.amount.isNegative() ? QStringLiteral("Withdrawal") : QStringLiteral("Deposit");
        if (isShareTransfer(description))
            t.type = QStringLiteral("Transfer Between Shares");

        if (!extended.isEmpty() && extended.compare(description, Qt::CaseInsensitive) != 0)
            t.details.append(extended);
        if (!memo.isEmpty() && memo != description && memo != extended)
            t.details.append(QStringLiteral("Memo: ") + memo);
        if (!checkNumber.isEmpty())
            t.details.append(QStringLiteral("Check #") + checkNumber);
        if (!category.isEmpty())
            t.details.append(QStringLiteral("Bank category: ") + category);
        if (!effective.isEmpty() && effective != trimmedCell(row, c.date))
            t.details.append(QStringLiteral("Effective ") + effective);
        if (!reference.isEmpty())
            t.details.append(QStringLiteral("Ref ") + reference);

        const QString key = bankID.isEmpty() ? reference : bankID;
        const QString id = key.isEmpty() ? fileName + u'#' + QString::number(k + 1)
                                         : QStringLiteral("bankcsv:") + key;
        int &count = uses[id];
        ++count;
        QString unique = id;
        if (count > 1 || taken.contains(unique)) {
            for (int j = std::max(count, 2);; ++j) {
                unique = id + u'#' + QString::number(j);
                if (!taken.contains(unique)) {
                    count = j;
                    break;
                }
            }
        }
        taken.insert(unique);
        t.id = unique;

        if (line.balance) {
            if (running && *running + line.amount != *line.balance)
                ++mismatches;
            running = line.balance;
        } else if (running) {
            *running += line.amount;
        }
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

std::optional<BankCSVPreview> preview(const QString &path)
{
    const auto text = readUtf8File(path);
    if (!text)
        return std::nullopt;
    const QList<QStringList> rows = CSV::parse(*text);
    const auto heading = findHeading(rows);
    if (!heading)
        return std::nullopt;

    QStringList ignored;
    const QList<Line> found = lines(rows, heading->index, heading->columns, ignored);

    BankCSVPreview result;
    result.rows = int(found.size());
    if (found.isEmpty())
        return result;
    result.first = found.first().date;
    result.last = found.last().date;
    result.endingBalance = found.last().balance;
    for (auto it = found.crbegin(); it != found.crend() && result.sampleDescriptions.size() < 4; ++it) {
        const QString description = trimmedCell(it->row, heading->columns.description);
        if (!description.isEmpty() && !result.sampleDescriptions.contains(description))
            result.sampleDescriptions.append(description);
    }
    return result;
}

} // namespace BankCSVParser
} // namespace bw
