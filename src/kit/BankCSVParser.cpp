#include "BankCSVParser.h"

#include "CSV.h"
#include "CsvText.h"
#include "Json.h"
#include "Regex.h"
#include "StatementText.h"
#include "UtcCalendar.h"

#include <QHash>
#include <QSemaphore>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <array>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>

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

// Every cell is read trimmed, as a view into the text; a column the heading lacks reads empty.
template<typename Char>
CSV::Text<Char> cell(const CSV::RowReader<Char> &row, std::optional<int> column)
{
    return column ? CSV::trimmed(row.field(*column)) : CSV::Text<Char>();
}

template<typename Char>
bool isBlankRow(const CSV::RowReader<Char> &row)
{
    for (const auto &field : row.fields()) {
        if (!CSV::trimmed(field).empty())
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

// The date forms as patterns, the way of reading them that holds for any text: the short way
// below reads ASCII text only, where "\s" is one of six ASCII units.
std::optional<QDate> parseDateByPatterns(QStringView text)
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

template<typename Char>
std::optional<QDate> readDate(CSV::Text<Char> text)
{
    if (!CSV::isAscii(text))
        return parseDateByPatterns(CSV::toQString(text));

    // The same forms by hand. No two of them read the same text, so the one whose shape
    // the text has decides.
    const size_t n = text.size();
    size_t i = 0;
    auto isDigit = [&](size_t at) { return at < n && text[at] >= Char('0') && text[at] <= Char('9'); };
    auto digits = [&](int &value) {
        const size_t start = i;
        value = 0;
        for (; isDigit(i); ++i) {
            if (i - start < 4)
                value = value * 10 + int(text[i] - Char('0'));
        }
        return int(i - start);
    };
    auto isSpace = [&](size_t at) {
        return at < n && (text[at] == Char(' ') || (text[at] >= Char('\t') && text[at] <= Char('\r')));
    };

    int a = 0, b = 0, c = 0;
    const int aLength = digits(a);
    if (aLength > 0) {
        if (i >= n || (text[i] != Char('/') && text[i] != Char('-')))
            return std::nullopt;
        const Char separator = text[i++];
        const int bLength = digits(b);
        if (bLength < 1 || bLength > 2 || i >= n || text[i] != separator)
            return std::nullopt;
        ++i;
        const int cLength = digits(c);
        if (i != n)
            return std::nullopt;
        const bool short1 = aLength <= 2;
        const bool short3 = cLength >= 1 && cLength <= 2;
        if (short1 && cLength == 4)   // 3/5/2024, 03-05-2024
            return UtcCalendar::makeDay(c, a, b);
        if (separator == Char('/') && short1 && cLength == 2)   // 3/5/24
            return UtcCalendar::makeDay(2000 + c, a, b);
        if (aLength == 4 && short3)   // 2024-03-05, 2024/03/05
            return UtcCalendar::makeDay(a, b, c);
        return std::nullopt;
    }

    // "Mar 5, 2024"
    char16_t name[3];
    for (size_t k = 0; k < 3; ++k) {
        if (k >= n)
            return std::nullopt;
        const Char letter = text[k];
        if (!((letter >= Char('a') && letter <= Char('z')) || (letter >= Char('A') && letter <= Char('Z'))))
            return std::nullopt;
        name[k] = char16_t(letter);
    }
    i = 3;
    if (!isSpace(i))
        return std::nullopt;
    while (isSpace(i))
        ++i;
    const int dayLength = digits(b);
    if (dayLength < 1 || dayLength > 2 || i >= n || text[i] != Char(','))
        return std::nullopt;
    ++i;
    while (isSpace(i))
        ++i;
    if (digits(c) != 4 || i != n)
        return std::nullopt;
    const auto month = monthFromName(QStringView(name, 3));
    if (!month)
        return std::nullopt;
    return UtcCalendar::makeDay(c, *month, b);
}

template<typename Char>
std::optional<Decimal> readMoney(CSV::Text<Char> text)
{
    return CSV::amount(text, Parentheses::Negative);
}

// The description without a home banking prefix (the first that matches), which is a piece of
// the description unless the prefix matched only by case folding beyond ASCII.
template<typename Char>
struct Shortened
{
    CSV::Text<Char> view;
    std::optional<QString> text;

    bool isEmpty() const { return text ? text->isEmpty() : view.empty(); }
    QString toString() const { return text ? *text : CSV::toQString(view); }
};

template<typename Char>
Shortened<Char> withoutHomeBankingPrefix(CSV::Text<Char> description)
{
    for (QLatin1StringView prefix : {QLatin1StringView("Home banking Withdrawal "),
                                     QLatin1StringView("Home banking Deposit "),
                                     QLatin1StringView("Home banking ")}) {
        if (!CSV::startsWithIgnoringCase(description, prefix))
            continue;
        const size_t n = size_t(prefix.size());
        if (sizeof(Char) == 2 || CSV::isAscii(description.substr(0, n)))
            return {description.substr(n), std::nullopt};
        return {{}, CSV::toQString(description).mid(prefix.size())};
    }
    return {description, std::nullopt};
}

template<typename Char>
bool isShareTransfer(CSV::Text<Char> description)
{
    static const QRegularExpression re = makeRegex(QStringLiteral("(?i)\\b(to|from)\\s+share\\s+\\d+"));
    // An ASCII text without "share" in any case cannot match; only the rest meets the pattern.
    if (CSV::isAscii(description)) {
        const auto lower = [](Char c) { return c >= Char('A') && c <= Char('Z') ? Char(c + 32) : c; };
        bool found = false;
        for (size_t i = 0; !found && i + 5 <= description.size(); ++i) {
            found = lower(description[i]) == Char('s') && lower(description[i + 1]) == Char('h')
                && lower(description[i + 2]) == Char('a') && lower(description[i + 3]) == Char('r')
                && lower(description[i + 4]) == Char('e');
        }
        if (!found)
            return false;
    }
    return re.match(CSV::toQString(description)).hasMatch();
}

// "12" appended after `text` and "#": the numbered form of an id.
QString numbered(const QString &text, qsizetype number)
{
    QString result;
    result.reserve(text.size() + 12);
    result.append(text).append(u'#').append(QString::number(number));
    return result;
}

// How many neighbouring pairs of a sequence of n rows, both with a printed balance, don't
// follow one from the other; row(k) gives the k-th row's amount and printed balance (or null).
template<typename Row>
int chainBreaks(qsizetype n, Row row)
{
    int breaks = 0;
    for (qsizetype k = 1; k < n; ++k) {
        const auto [previousAmount, previous] = row(k - 1);
        const auto [amount, current] = row(k);
        if (previous && current && *previous + *amount != *current)
            ++breaks;
        (void)previousAmount;
    }
    return breaks;
}

// Whether rows read in file order must be turned around to run oldest first: when the file
// runs newest first, or on one day only when the turned-around rows chain better.
template<typename Row>
bool runsNewestFirst(qsizetype n, QDate first, QDate last, Row row)
{
    if (n < 2 || first < last)
        return false;
    if (first > last)
        return true;
    return chainBreaks(n, [&](qsizetype k) { return row(n - 1 - k); }) < chainBreaks(n, row);
}

// A row that could not be read, by its index among the rows that its reader read: the
// reader of a piece of the file does not know how many rows come before it.
struct RowWarning
{
    qsizetype row = 0;
    bool noAmount = false;   // else its date is unreadable
    QString dateText;
};

void appendWarnings(const std::vector<RowWarning> &rowWarnings, qsizetype rowsBefore, QStringList &warnings)
{
    for (const RowWarning &w : rowWarnings) {
        const qsizetype i = rowsBefore + w.row;
        warnings.append(w.noAmount ? QStringLiteral("Row %1: no amount").arg(QString::number(i + 1))
                                            : unreadableDateWarning(i, w.dateText));
    }
}

// Reads the figures of one row after the heading row, or nothing for a blank, pending or
// unreadable row, the last with its warning. The line's order is the row's index in its reader.
template<typename Char>
std::optional<Line> readLine(const CSV::RowReader<Char> &row, const Columns &columns,
                             std::vector<RowWarning> &warnings, int &pending)
{
    const int i = int(row.index());
    if (isBlankRow(row))
        return std::nullopt;
    if (columns.status && CSV::Lowered(cell(row, columns.status)).view().startsWith(u"pending")) {
        ++pending;
        return std::nullopt;
    }

    const auto dateText = cell(row, columns.date);
    const auto date = readDate(dateText);
    if (!date) {
        warnings.push_back({i, false, CSV::toQString(dateText)});
        return std::nullopt;
    }

    std::optional<Decimal> amount;
    if (columns.amount) {
        amount = readMoney(cell(row, columns.amount));
        if (amount && amount->isPositive()
            && CSV::Lowered(cell(row, columns.transactionType)).view() == u"debit")
            amount = -*amount;
    }
    if (!amount) {
        const Decimal debit = readMoney(cell(row, columns.debit)).value_or(Decimal());
        const Decimal credit = readMoney(cell(row, columns.credit)).value_or(Decimal());
        if (debit.isZero() && credit.isZero() && columns.amount) {
            warnings.push_back({i, true, QString()});
            return std::nullopt;
        }
        amount = credit.abs() - debit.abs();
    }

    std::optional<Decimal> balance;
    if (columns.balance)
        balance = readMoney(cell(row, columns.balance));
    return Line{*date, *amount, balance, i};
}

void warnPending(int pending, QStringList &warnings)
{
    if (pending > 0) {
        warnings.append(QStringLiteral("Skipped %1 pending transaction(s); import again once they post.")
                            .arg(pending));
    }
}

// The shared texts of one file's reading: the cells that repeat from row to row.
template<typename Char>
struct Texts
{
    CSV::TextCache<Char> types;
    CSV::TextCache<Char> categories;   // "Bank category: …"
    CSV::TextCache<Char> effective;    // "Effective …"
};

// Everything of a transaction that does not depend on where its row ends up: all but its id
// (left empty when the row has no bank id or reference, else "bankcsv:" and the key) and its
// running balance (the printed one for now).
template<typename Char>
Transaction makeTransaction(const CSV::RowReader<Char> &row, const Line &line, const Columns &c,
                            const QString &fileName, const BankCSVLabel &label, Texts<Char> &texts)
{
    const auto description = cell(row, c.description);
    const auto extended = cell(row, c.extendedDescription);
    const auto typeCell = cell(row, c.type);
    const auto transactionType = cell(row, c.transactionType);
    const auto category = cell(row, c.category);
    const auto memo = cell(row, c.memo);
    const auto checkNumber = cell(row, c.checkNumber);
    const auto effective = cell(row, c.effectiveDate);
    const auto reference = cell(row, c.reference);
    const auto bankID = cell(row, c.transactionID);

    Transaction t;
    t.date = line.date;
    t.amount = line.amount;
    t.balance = line.balance.value_or(Decimal());
    t.account = label.account;
    t.institution = label.institution;
    t.sourceFile = fileName;
    t.page = 1;

    const Shortened<Char> shortened = withoutHomeBankingPrefix(description);
    if (!shortened.isEmpty())
        t.merchant = shortened.toString();
    else if (!extended.empty())
        t.merchant = CSV::toQString(extended);
    else if (!typeCell.empty())
        t.merchant = texts.types.get(typeCell);
    else if (!transactionType.empty())
        t.merchant = texts.types.get(transactionType);

    if (isShareTransfer(description)) {
        static const QString shares = QStringLiteral("Transfer Between Shares");
        t.type = shares;
    } else if (const auto type = !typeCell.empty() ? typeCell : !category.empty() ? category : transactionType;
               !type.empty()) {
        t.type = texts.types.get(type);
    } else {
        static const QString withdrawal = QStringLiteral("Withdrawal");
        static const QString deposit = QStringLiteral("Deposit");
        t.type = line.amount.isNegative() ? withdrawal : deposit;
    }

    const bool addExtended = !extended.empty() && !CSV::equalIgnoringCase(extended, description);
    const bool addMemo = !memo.empty() && memo != description && memo != extended;
    const bool addEffective = !effective.empty() && effective != cell(row, c.date);
    const int details = int(addExtended) + int(addMemo) + int(!checkNumber.empty()) + int(!category.empty())
        + int(addEffective) + int(!reference.empty());
    if (details > 0) {
        t.details.reserve(details);
        if (addExtended)
            t.details.append(CSV::toQString(extended));
        if (addMemo)
            t.details.append(CSV::concat(u"Memo: ", memo));
        if (!checkNumber.empty())
            t.details.append(CSV::concat(u"Check #", checkNumber));
        if (!category.empty())
            t.details.append(texts.categories.get(category, [&] { return CSV::concat(u"Bank category: ", category); }));
        if (addEffective)
            t.details.append(texts.effective.get(effective, [&] { return CSV::concat(u"Effective ", effective); }));
        if (!reference.empty())
            t.details.append(CSV::concat(u"Ref ", reference));
    }

    if (const auto key = !bankID.empty() ? bankID : reference; !key.empty())
        t.id = CSV::concat(u"bankcsv:", key);
    return t;
}

// Runs work(0) … work(count - 1) on the global thread pool and returns once all have run. The
// calling thread takes its share, and each piece of work goes to whichever thread asks next,
// so a pool kept busy by other work (an import reads its files on it) only leaves more of it
// to the calling thread: nothing waits for a thread that never comes.
void forEachInParallel(qsizetype count, const std::function<void(qsizetype)> &work)
{
    if (count <= 1) {
        if (count == 1)
            work(0);
        return;
    }
    struct Shared
    {
        std::atomic<qsizetype> next{0};
        qsizetype count = 0;
        const std::function<void(qsizetype)> *work = nullptr;   // used only while pieces remain
        QSemaphore done;
    };
    auto shared = std::make_shared<Shared>();
    shared->count = count;
    shared->work = &work;
    const auto run = [shared] {
        for (qsizetype i; (i = shared->next.fetch_add(1)) < shared->count;) {
            (*shared->work)(i);
            shared->done.release();
        }
    };
    QThreadPool *pool = QThreadPool::globalInstance();
    const qsizetype helpers = std::min<qsizetype>(count, pool->maxThreadCount()) - 1;
    for (qsizetype h = 0; h < helpers; ++h)
        pool->start(run);
    run();
    shared->done.acquire(int(count));
}

// Whether every id of the transactions differs from every other, told by their hashes: a hash
// seen twice says no, which is also said (rarely) of two different ids, and only sends the
// caller the long way. A file's ids nearly always differ, and then each is given as it is.
// The hashes are made side by side, then sorted by their first bits into parts whose tables
// fit in the processor's cache, searched side by side too: equal hashes meet in one part.
bool allDifferent(const QList<Transaction> &transactions)
{
    const qsizetype n = transactions.size();
    constexpr qsizetype hashRange = 16384;
    std::vector<quint64> hashes(static_cast<size_t>(n));
    forEachInParallel((n + hashRange - 1) / hashRange, [&](qsizetype range) {
        const qsizetype end = std::min(n, (range + 1) * hashRange);
        for (qsizetype k = range * hashRange; k < end; ++k) {
            const quint64 hash = qHash(QStringView(transactions.at(k).id), 0x9E3779B97F4A7C15ULL);
            hashes[size_t(k)] = hash ? hash : 1;
        }
    });
    constexpr int partBits = 6;
    const auto partOf = [](quint64 hash) { return size_t((hash * 0x9E3779B97F4A7C15ULL) >> (64 - partBits)); };
    std::vector<std::vector<quint64>> parts(size_t(1) << partBits);
    for (auto &part : parts)
        part.reserve(size_t(n >> partBits) + 16);
    for (quint64 hash : hashes)
        parts[partOf(hash)].push_back(hash);
    std::atomic<bool> repeated{false};
    forEachInParallel(qsizetype(parts.size()), [&](qsizetype p) {
        const std::vector<quint64> &part = parts[size_t(p)];
        size_t capacity = 16;
        while (capacity < part.size() * 2)
            capacity *= 2;
        std::vector<quint64> cells(capacity, 0);   // 0: empty
        const size_t mask = capacity - 1;
        for (quint64 hash : part) {
            for (size_t at = size_t(hash) & mask;; at = (at + 1) & mask) {
                if (cells[at] == 0) {
                    cells[at] = hash;
                    break;
                }
                if (cells[at] == hash) {
                    repeated = true;
                    return;
                }
            }
        }
    });
    return !repeated;
}

// Gives `id` as it is the first time it is wanted, and with "#2", "#3", … after that, never
// one that was given before (a bank's own "A1#2" included).
class IdGiver
{
public:
    explicit IdGiver(qsizetype expected) { m_ids.reserve(expected); }

    QString give(const QString &id)
    {
        Use &use = m_ids[id];
        const int wanted = ++use.wanted;
        if (wanted == 1 && !use.given) {
            use.given = true;
            return id;
        }
        for (int j = std::max(wanted, 2);; ++j) {
            QString unique = numbered(id, j);
            const auto found = m_ids.constFind(unique);
            if (found == m_ids.cend() || !found->given) {
                use.wanted = j;
                m_ids[unique].given = true;   // may move the entries: `use` is not used past here
                return unique;
            }
        }
    }

private:
    struct Use
    {
        int wanted = 0;     // how often the id was asked for
        bool given = false; // whether the id itself was handed out
    };
    QHash<QString, Use> m_ids;
};

// A piece of the rows, counted on its own before its transactions are made.
struct Piece
{
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype usable = 0;                 // rows that give a transaction
    QDate firstDate;                      // of the first and last of them
    QDate lastDate;
    std::vector<RowWarning> warnings;     // rows counted from the piece's first
    int pending = 0;
    qsizetype rows = 0;
    bool endedInQuotes = false;
};

// Cuts the rows from `begin` on into pieces of about `pieceBytes` units, each ending where a
// row does. A unit is inside quotes exactly when an odd count of quotes stands between it and
// the start of a row (a doubled quote inside quotes counts two), so the row ends are found
// without splitting: a line end outside quotes. The text is looked at in stretches of
// `pieceBytes` side by side: first the quotes of each are counted, which tells whether each
// stretch starts inside quotes, then each looks for the first row end from its start. A
// stretch without a row end of its own gives the same end as the one before it.
template<typename Char>
std::vector<Piece> splitIntoPieces(CSV::Text<Char> text, qsizetype begin, qsizetype pieceBytes)
{
    std::vector<Piece> pieces;
    const qsizetype n = qsizetype(text.size());
    if (begin >= n)
        return pieces;
    const qsizetype unitsPerPiece = std::max<qsizetype>(1, pieceBytes / qsizetype(sizeof(Char)));
    const qsizetype stretches = (n - begin + unitsPerPiece - 1) / unitsPerPiece;
    const auto startOf = [&](qsizetype s) { return begin + s * unitsPerPiece; };
    std::vector<unsigned char> oddQuotes(static_cast<size_t>(stretches));
    forEachInParallel(stretches - 1, [&](qsizetype s) {
        const qsizetype end = startOf(s + 1);
        qsizetype quotes = 0;
        for (qsizetype at = startOf(s); at < end; ++at)
            quotes += text[size_t(at)] == Char('"');
        oddQuotes[size_t(s)] = quotes % 2;
    });
    // ends[s]: the first row end at or after the start of stretch s + 1; the last is the text's.
    std::vector<qsizetype> ends(static_cast<size_t>(stretches));
    std::vector<unsigned char> quotingAtStart(static_cast<size_t>(stretches));
    for (qsizetype s = 1; s < stretches; ++s)
        quotingAtStart[size_t(s)] = quotingAtStart[size_t(s - 1)] ^ oddQuotes[size_t(s - 1)];
    ends.back() = n;
    forEachInParallel(stretches - 1, [&](qsizetype s) {
        bool quoting = quotingAtStart[size_t(s + 1)];
        qsizetype end = n;
        for (qsizetype at = startOf(s + 1); at < n; ++at) {
            const Char c = text[size_t(at)];
            if (c == Char('"')) {
                quoting = !quoting;
            } else if (!quoting && (c == Char('\n') || c == Char('\r'))) {
                end = at + (c == Char('\r') && at + 1 < n && text[size_t(at + 1)] == Char('\n') ? 2 : 1);
                break;
            }
        }
        ends[size_t(s)] = end;
    });
    for (qsizetype end : ends) {
        if (end <= begin)
            continue;
        Piece piece;
        piece.begin = begin;
        piece.end = end;
        pieces.push_back(std::move(piece));
        begin = end;
    }
    return pieces;
}

// The first look at a piece: which rows give a transaction, and the warnings of the others.
template<typename Char>
void countPiece(CSV::Text<Char> text, const Columns &c, Piece &piece)
{
    CSV::RowReader<Char> row(text.substr(0, size_t(piece.end)), piece.begin);
    while (row.next()) {
        if (const auto line = readLine(row, c, piece.warnings, piece.pending)) {
            if (piece.usable++ == 0)
                piece.firstDate = line->date;
            piece.lastDate = line->date;
        }
    }
    piece.rows = row.count();
    piece.endedInQuotes = row.endedInQuotes();
}

// Makes the transactions of a piece's usable rows, the k-th into at(k).
template<typename Char, typename At>
void makePiece(CSV::Text<Char> text, const Columns &c, const QString &fileName, const BankCSVLabel &label,
               const Piece &piece, At at)
{
    Texts<Char> texts;
    std::vector<RowWarning> warnings;   // had at the first look
    int pending = 0;
    qsizetype k = 0;
    CSV::RowReader<Char> row(text.substr(0, size_t(piece.end)), piece.begin);
    while (row.next()) {
        if (const auto line = readLine(row, c, warnings, pending))
            at(k++, makeTransaction(row, *line, c, fileName, label, texts), line->balance.has_value());
    }
}

template<typename Char>
ParsedStatement parseText(CSV::Text<Char> text, const QString &fileName, const BankCSVLabel &label,
                          qsizetype pieceBytes)
{
    const auto heading = findHeading(CSV::parseFirstRows(text, headingSearchRows));
    if (!heading) {
        return ParsedStatement::withWarning(
            fileName, QStringLiteral("No Date / Description / Amount columns found — is this a bank transaction export?"));
    }
    const Columns &c = heading->columns;

    ParsedStatement statement;
    statement.fileName = fileName;

    // The rows after the heading, in pieces read in parallel: each transaction is made as far
    // as its row alone decides it.
    CSV::RowReader<Char> head(text);
    while (head.index() < heading->index && head.next()) {
    }
    const qsizetype firstDataRow = heading->index + 1;
    std::vector<Piece> pieces = splitIntoPieces(text, head.nextRowStart(), pieceBytes);
    forEachInParallel(qsizetype(pieces.size()), [&](qsizetype i) { countPiece(text, c, pieces[size_t(i)]); });

    qsizetype n = 0;
    int pending = 0;
    qsizetype rowsBefore = firstDataRow;
    QDate first, last;
    std::vector<qsizetype> before;   // usable rows before each piece
    for (const Piece &piece : pieces) {
        before.push_back(n);
        n += piece.usable;
        pending += piece.pending;
        appendWarnings(piece.warnings, rowsBefore, statement.warnings);
        rowsBefore += piece.rows;
        if (piece.usable > 0) {
            first = first.isValid() ? first : piece.firstDate;
            last = piece.lastDate;
        }
    }
    warnPending(pending, statement.warnings);

    // Then every piece makes its transactions in place, in file order or, when the file runs
    // newest first, turned around.
    const bool backwards = n >= 2 && first > last;
    QList<Transaction> &transactions = statement.transactions;
    {
        // Faulting in the memory of 1,000,000 transactions takes longer than making them: the
        // pool's threads touch it side by side, and the list is then made in memory at hand.
        constexpr qsizetype touchRange = 16384;
        transactions.reserve(n);
        char *const storage = reinterpret_cast<char *>(transactions.data());
        forEachInParallel((n + touchRange - 1) / touchRange, [&](qsizetype range) {
            const qsizetype first = range * touchRange;
            const qsizetype count = std::min(n, first + touchRange) - first;
            std::memset(storage + first * qsizetype(sizeof(Transaction)), 0, size_t(count) * sizeof(Transaction));
        });
    }
    transactions.resize(n);

    std::vector<unsigned char> printed(static_cast<size_t>(n));   // whether each has a printed balance, held in its balance for now
    Transaction *cells = transactions.data();
    forEachInParallel(qsizetype(pieces.size()), [&](qsizetype i) {
        makePiece(text, c, fileName, label, pieces[size_t(i)], [&](qsizetype k, Transaction &&t, bool hasBalance) {
            const qsizetype at = backwards ? n - 1 - (before[size_t(i)] + k) : before[size_t(i)] + k;
            cells[at] = std::move(t);
            printed[size_t(at)] = hasBalance;
        });
    });

    const auto printedRow = [&](qsizetype k) {
        const Transaction &t = transactions.at(k);
        return std::pair{&t.amount, printed[size_t(k)] ? &t.balance : nullptr};
    };
    // Files that run newest first are turned around above; this is the case of one day only.
    if (!backwards && runsNewestFirst(n, first, last, printedRow)) {
        std::reverse(transactions.begin(), transactions.end());
        std::reverse(printed.begin(), printed.end());
    }
    const bool endedInQuotes = pieces.empty() ? head.endedInQuotes() : pieces.back().endedInQuotes;
    if (auto warning = unclosedQuoteWarning(endedInQuotes, rowsBefore))
        statement.warnings.append(*warning);

    // Then, in their final order, the ids and the running balance.
    for (qsizetype k = 0; k < n; ++k) {
        Transaction &t = transactions[k];
        if (t.id.isEmpty())
            t.id = numbered(fileName, k + 1);
    }
    if (!allDifferent(transactions)) {
        IdGiver ids(n);
        for (Transaction &t : transactions)
            t.id = ids.give(t.id);
    }
    std::optional<Decimal> running;
    int mismatches = 0;
    for (qsizetype k = 0; k < n; ++k) {
        Transaction &t = transactions[k];
        if (printed[size_t(k)]) {
            if (running && *running + t.amount != t.balance)
                ++mismatches;
            running = t.balance;
        } else if (running) {
            *running += t.amount;
        }
        t.balance = running.value_or(Decimal());
    }

    if (n > 0) {
        statement.periodStart = transactions.first().date;
        statement.periodEnd = transactions.last().date;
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

std::u16string_view units(QStringView text)
{
    return std::u16string_view(text.utf16(), size_t(text.size()));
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
    return readDate(units(text));
}

std::optional<Decimal> money(QStringView text)
{
    return csvAmount(text, Parentheses::Negative);
}

int chain(const QList<Line> &lines)
{
    return chainBreaks(lines.size(), [&](qsizetype k) {
        const Line &line = lines.at(k);
        return std::pair{&line.amount, line.balance ? &*line.balance : nullptr};
    });
}

ParsedStatement parse(QStringView text, const QString &fileName, const BankCSVLabel &label, qsizetype pieceBytes)
{
    return parseText(units(text), fileName, label, pieceBytes);
}

ParsedStatement parse(QUtf8StringView text, const QString &fileName, const BankCSVLabel &label,
                      qsizetype pieceBytes)
{
    return parseText(std::string_view(reinterpret_cast<const char *>(text.data()), size_t(text.size())), fileName,
                     label, pieceBytes);
}

std::optional<BankCSVPreview> preview(const QString &path)
{
    const auto file = readUtf8Bytes(path);
    if (!file)
        return std::nullopt;
    const std::string_view text = file->text();
    const auto heading = findHeading(CSV::parseFirstRows(text, headingSearchRows));
    if (!heading)
        return std::nullopt;

    QList<Line> found;
    QList<qsizetype> starts;   // where each one's row begins, to read its description again
    std::vector<RowWarning> ignored;
    int pending = 0;
    CSV::RowReader<char> row(text);
    while (row.next()) {
        if (row.index() <= heading->index)
            continue;
        if (const auto line = readLine(row, heading->columns, ignored, pending)) {
            found.append(*line);
            starts.append(row.rowStart());
        }
    }
    const qsizetype n = found.size();
    BankCSVPreview result;
    result.rows = int(n);
    if (n == 0)
        return result;
    const auto printedRow = [&](qsizetype k) {
        const Line &line = found.at(k);
        return std::pair{&line.amount, line.balance ? &*line.balance : nullptr};
    };
    if (runsNewestFirst(n, found.first().date, found.last().date, printedRow)) {
        std::reverse(found.begin(), found.end());
        std::reverse(starts.begin(), starts.end());
    }

    result.first = found.first().date;
    result.last = found.last().date;
    result.endingBalance = found.last().balance;
    for (qsizetype k = n - 1; k >= 0 && result.sampleDescriptions.size() < 4; --k) {
        CSV::RowReader<char> again(text, starts.at(k));
        again.next();
        const QString description = CSV::toQString(cell(again, std::optional<int>(heading->columns.description)));
        if (!description.isEmpty() && !result.sampleDescriptions.contains(description))
            result.sampleDescriptions.append(description);
    }
    return result;
}

} // namespace BankCSVParser
} // namespace bw
