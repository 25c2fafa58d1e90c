/*
 * Turns a Venmo statement CSV into transactions by walking the text and returning to chosen rows.
 * The first walk finds the heading, picks up the balances and keeps just the position and time of
 * each usable activity row. The kept rows are sorted by time, read again to find the account
 * holder, and read once more to be mapped, so the text must stay alive and unchanged throughout. A
 * running balance starts at the beginning balance and is finally compared with the ending one. The
 * code is templated on the character type, so UTF-16 and UTF-8 input follow the same rules without
 * converting the whole text.
 */
#include "VenmoParser.h"

#include "CSV.h"
#include "CsvText.h"
#include "Regex.h"
#include "StatementText.h"
#include "UtcCalendar.h"

#include <QTime>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace bw::VenmoParser {
namespace {

template<typename Char>
bool equalsAscii(CSV::Text<Char> text, std::string_view word)
{
    // The sizes are compared first because std::equal reads as many units of the text as the word
    // has.
    return text.size() == word.size() && std::equal(word.begin(), word.end(), text.begin(), [](char a, Char b) {
               return Char(a) == b;
           });
}

template<typename Char>
bool startsWithAscii(CSV::Text<Char> text, std::string_view word)
{
    return text.size() >= word.size() && equalsAscii(text.substr(0, word.size()), word);
}

template<typename Char>
bool containsAscii(CSV::Text<Char> text, std::string_view word)
{
    if constexpr (sizeof(Char) == 1) {
        return text.find(word) != CSV::Text<Char>::npos;
    } else {
        // A byte text can be searched with the word as it is; UTF-16 needs the ASCII word widened
        // to its own unit type.
        const std::basic_string<Char> wide(word.begin(), word.end());
        return text.find(wide) != CSV::Text<Char>::npos;
    }
}

// Column numbers found by exact heading name, -1 where a name is absent. isHeading() has already
// ensured datetime and amount, and parseText() refuses a file without id or type; the rest may
// stay -1, which cell() passes on to the row reader.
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

    template<typename Char>
    explicit Columns(const CSV::RowReader<Char> &heading)
    {
        auto find = [&heading](std::string_view name) {
            const auto &fields = heading.fields();
            for (size_t i = 0; i < fields.size(); ++i) {
                if (equalsAscii(fields[i], name))
                    return int(i);
            }
            return -1;
        };
        id = find("ID");
        datetime = find("Datetime");
        type = find("Type");
        amount = find("Amount (total)");
        status = find("Status");
        note = find("Note");
        sender = find("From");
        recipient = find("To");
        fee = find("Amount (fee)");
        funding = find("Funding Source");
        destination = find("Destination");
        beginningBalance = find("Beginning Balance");
        endingBalance = find("Ending Balance");
        terminalLocation = find("Terminal Location");
    }
};

template<typename Char>
bool isHeading(const CSV::RowReader<Char> &row)
{
    const auto &fields = row.fields();
    auto has = [&fields](std::string_view name) {
        return std::any_of(fields.begin(), fields.end(), [name](auto field) { return equalsAscii(field, name); });
    };
    // Both names must stand in the same row, in any position, so title rows above the table are
    // passed over.
    return has("Amount (total)") && has("Datetime");
}

template<typename Char>
CSV::Text<Char> cell(const CSV::RowReader<Char> &row, int column)
{
    return CSV::trimmed(row.field(column));
}

// One activity row waiting to be mapped: where its row begins, to be read again then.
struct Raw
{
    qsizetype start = 0;
    QDate day;
    int secondOfDay = 0;
    // The row number in the file, used to keep rows with the same time in file order and to name a
    // row in a warning.
    int order = 0;
};

// "2024-03-05T10:15:00", all ASCII digits where the digits stand.
template<typename Char>
std::optional<std::pair<QDate, int>> parseDateTime(CSV::Text<Char> text)
{
    // The length is tested first, which makes each index below valid. It also refuses a time with
    // a fraction or a zone suffix.
    if (text.size() != 19 || text[4] != Char('-') || text[7] != Char('-') || text[10] != Char('T')
        || text[13] != Char(':') || text[16] != Char(':'))
        return std::nullopt;
    bool ok = true;
    auto number = [&](size_t at, size_t digits) {
        int value = 0;
        for (size_t k = at; k < at + digits; ++k) {
            if (text[k] < Char('0') || text[k] > Char('9'))
                ok = false;
            value = value * 10 + int(text[k] - Char('0'));
        }
        return value;
    };
    const int year = number(0, 4), month = number(5, 2), dayOfMonth = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (!ok)
        return std::nullopt;
    const auto day = UtcCalendar::makeDay(year, month, dayOfMonth);
    const QTime time(hour, minute, second);
    // Digits alone are not enough: February 30 fails as a day and 24:00:00 as a time.
    if (!day || !time.isValid())
        return std::nullopt;
    // Whole seconds since midnight: 10:15:00 gives 36900.
    return std::pair{*day, time.msecsSinceStartOfDay() / 1000};
}

QString accountName(const QString &firstCell)
{
    // Takes the first non-empty text in parentheses, with or without "@". Both "(@name)" and
    // "(name)" end up as "Venmo (@name)"; without a match the account is plain "Venmo".
    static const QRegularExpression re = makeRegex(QStringLiteral("\\(@?[^)]+\\)"));
    const auto m = re.match(firstCell);
    if (!m.hasMatch())
        return QStringLiteral("Venmo");

    QStringView handle = m.capturedView(0);
    auto trimmable = [](QChar ch) { return ch == u'(' || ch == u')' || ch.isSpace(); };
    while (!handle.isEmpty() && trimmable(handle.front()))
        handle = handle.sliced(1);
    while (!handle.isEmpty() && trimmable(handle.back()))
        handle.chop(1);
    // Parentheses around nothing but blanks do match the pattern, yet leave no handle.
    if (handle.isEmpty())
        return QStringLiteral("Venmo");
    const QString name = handle.startsWith(u'@') ? handle.toString() : u'@' + handle.toString();
    return QStringLiteral("Venmo (") + name + u')';
}

template<typename Char>
std::optional<Decimal> readMoney(CSV::Text<Char> text)
{
    return CSV::amount(text, Parentheses::NotANumber);
}

template<typename Char>
bool isSkippedStatus(CSV::Text<Char> status)
{
    const CSV::Lowered lower(status);
    for (QStringView word : {u"failed", u"canceled", u"cancelled", u"declined", u"rejected", u"refunded"}) {
        // The whole status must equal one of the words, in any case; a longer status that merely
        // contains one is kept.
        if (lower.view() == word)
            return true;
    }
    return false;
}

// The name that appears most often as sender or recipient. On a tie (a statement of one
// payment), the name that stands where the holder would (sending money out, receiving money
// in) is preferred, then the one seen first. Also counts the rows that carry a fee.
template<typename Char>
std::basic_string<Char> accountHolder(CSV::Text<Char> text, const std::vector<Raw> &kept, const Columns &c,
                                      qsizetype &fees)
{
    struct Tally
    {
        std::basic_string<Char> name;
        int count = 0;
        int asHolder = 0;
    };
    // Maps a name to its position in `seen`, not to a pointer, because the vector may move its
    // entries as it grows. The transparent comparison lets find() take a view without building a
    // string.
    std::unordered_map<std::basic_string<Char>, size_t, CSV::TextHash<Char>, std::equal_to<>> index;
    std::vector<Tally> seen;
    fees = 0;
    for (const Raw &raw : kept) {
        CSV::RowReader<Char> row(text, raw.start);
        row.next();
        const Decimal amount = readMoney(cell(row, c.amount)).value_or(Decimal());
        // Counted here because the row is open anyway; parseText() uses the number to reserve
        // space for the extra fee lines.
        if (!readMoney(cell(row, c.fee)).value_or(Decimal()).isZero())
            ++fees;
        for (int column : {c.sender, c.recipient}) {
            const auto name = cell(row, column);
            if (name.empty())
                continue;
            auto found = index.find(name);
            if (found == index.end()) {
                found = index.emplace(std::basic_string<Char>(name), seen.size()).first;
                seen.push_back({std::basic_string<Char>(name)});
            }
            Tally &tally = seen[found->second];
            ++tally.count;
            // For a payment of -20 from A to B, A sends while money goes out and scores, B does
            // not. For +20 the recipient B scores instead. This settles the 1 to 1 tie of a single
            // payment.
            if (column == c.sender ? amount.isNegative() : amount.isPositive())
                ++tally.asHolder;
        }
    }
    const Tally *best = nullptr;
    for (const Tally &tally : seen) {
        // Strict comparisons leave the earlier name in place on a full tie, and `seen` is in the
        // order of first appearance.
        if (!best || tally.count > best->count || (tally.count == best->count && tally.asHolder > best->asHolder))
            best = &tally;
    }
    // Empty when no kept row names a sender or recipient.
    return best ? best->name : std::basic_string<Char>();
}

// The shared texts of one file's reading: the cells that repeat from row to row.
template<typename Char>
struct Texts
{
    CSV::TextCache<Char> names;           // types and parties as merchants and types
    CSV::TextCache<Char> paidWith;        // "Paid with … (not from the balance)", by funding source
    CSV::TextCache<Char> statementTypes;  // "Statement type: …", by type (empty for none)
};

const QString &literal(int which)
{
    // Built once and then shared, so transactions with the same type need not each allocate its
    // text.
    static const QString texts[] = {
        QStringLiteral("Payment Received"), QStringLiteral("Payment Sent"),
        QStringLiteral("Payment Received (Request)"), QStringLiteral("Payment Sent (Request)"),
        QStringLiteral("Card Purchase"), QStringLiteral("Transfer to Bank"), QStringLiteral("Add Funds from Card"),
        QStringLiteral("Fee"), QStringLiteral("Transaction Fee"),
    };
    return texts[which];
}
// Indexes into the texts of literal(), so both lists must keep the same order. Each request form
// must also stay two places after its plain form, since parseText() adds 2 to get from one to the
// other.
enum Literal { Received, Sent, ReceivedRequest, SentRequest, CardPurchase, TransferToBank, AddFunds, Fee, TransactionFee };

template<typename Char>
ParsedStatement parseText(CSV::Text<Char> text, const QString &fileName)
{
    CSV::RowReader<Char> row(text);
    QString account;
    std::optional<Columns> columns;
    while (row.next()) {
        // The account comes from the very first cell. It is read before the heading test, so it is
        // set even when the heading is the first row.
        if (row.index() == 0)
            account = accountName(CSV::toQString(row.field(0)));
        if (isHeading(row)) {
            columns.emplace(row);
            // Leaves the reader just past the heading; the loop below continues from there with
            // the same reader.
            break;
        }
    }
    if (!columns)
        return ParsedStatement::withWarning(
            fileName, QStringLiteral("No Venmo account activity found — is this a Venmo statement CSV?"));
    const Columns &c = *columns;
    if (c.id < 0 || c.type < 0)
        return ParsedStatement::withWarning(fileName, QStringLiteral("Unrecognized Venmo CSV columns"));

    ParsedStatement statement;
    statement.fileName = fileName;

    std::optional<Decimal> beginning;
    std::optional<Decimal> ending;
    std::vector<Raw> kept;
    bool crypto = false;   // past the cryptocurrency section's start, where rows are only counted
    while (row.next()) {
        // Reading goes on to the end instead of stopping, so that the row count and the quote
        // state used after the loop cover the whole text.
        if (crypto)
            continue;
        const int i = int(row.index());
        if (startsWithAscii(cell(row, 0), "Cryptocurrency")) {
            crypto = true;
            continue;
        }
        // A row without an ID is not an activity but may carry balances. The first readable
        // beginning balance is kept, while each later readable ending balance replaces the one
        // before.
        if (cell(row, c.id).empty()) {
            if (!beginning)
                beginning = readMoney(cell(row, c.beginningBalance));
            if (auto value = readMoney(cell(row, c.endingBalance)))
                ending = value;
            continue;
        }
        // Tested before the date, so a skipped payment with an unreadable date gives no warning.
        if (c.status >= 0 && isSkippedStatus(cell(row, c.status)))
            continue;
        const auto dateText = cell(row, c.datetime);
        const auto when = parseDateTime(dateText);
        if (!when) {
            statement.warnings.append(unreadableDateWarning(i, CSV::toQString(dateText)));
            // The row is left out of the transactions and of the running balance, so the check at
            // the end may report a difference too.
            continue;
        }
        kept.push_back(Raw{row.rowStart(), when->first, when->second, i});
    }
    if (auto warning = unclosedQuoteWarning(row.endedInQuotes(), row.count()))
        statement.warnings.append(*warning);

    // Time order is needed for the running balance. The row number breaks ties, so no two rows
    // compare equal and the result does not depend on the sort being stable.
    std::sort(kept.begin(), kept.end(), [](const Raw &a, const Raw &b) {
        if (a.day != b.day)
            return a.day < b.day;
        if (a.secondOfDay != b.secondOfDay)
            return a.secondOfDay < b.secondOfDay;
        return a.order < b.order;
    });

    qsizetype fees = 0;
    const std::basic_string<Char> holder = accountHolder(text, kept, c, fees);
    statement.transactions.reserve(qsizetype(kept.size()) + fees);
    Texts<Char> texts;
    // Without a beginning balance the running balance counts from 0, and the end check warns that
    // the totals could not be verified.
    Decimal running = beginning.value_or(Decimal());
    qsizetype counter = 0;
    // Ids are numbered after the sort and follow time order, not file order: "file#1", "file#2". A
    // fee line takes the number after its main line.
    auto nextId = [&] {
        QString id;
        id.reserve(fileName.size() + 12);
        id.append(fileName).append(u'#').append(QString::number(++counter));
        return id;
    };

    for (const Raw &raw : kept) {
        CSV::RowReader<Char> row(text, raw.start);
        row.next();
        // A row whose amount cannot be read stays in the list with the amount 0.
        const Decimal amount = readMoney(cell(row, c.amount)).value_or(Decimal());
        // The absolute value is negated, so a fee written as 0.25 or as -0.25 becomes -0.25, money
        // out.
        const Decimal fee = -readMoney(cell(row, c.fee)).value_or(Decimal()).abs();
        const auto noteCell = cell(row, c.note);
        QString note;
        if (!noteCell.empty()) {
            note = CSV::toQString(noteCell);
            if (containsAscii(noteCell, ":venmo_dollar:"))
                note.replace(QStringLiteral(":venmo_dollar:"), QStringLiteral("💵"));
        }
        const auto funding = cell(row, c.funding);
        const auto sender = cell(row, c.sender);
        const auto recipient = cell(row, c.recipient);
        // The other side of the payment: the recipient when the holder sent it, otherwise the
        // sender.
        const auto party = sender == CSV::Text<Char>(holder) ? recipient : sender;
        const auto typeWord = cell(row, c.type);
        const CSV::Lowered lowered(typeWord);
        const QStringView t = lowered.view();

        // A payment made with a card or bank account never touches the Venmo balance.
        const bool fundedOutside = !funding.empty() && CSV::Lowered(funding).view() != u"venmo balance";
        // The sign matters too: -20 paid from a bank leaves the running balance alone, while money
        // coming in is added whatever its funding source.
        const bool paidFromOutside = fundedOutside && amount.isNegative();
        if (!paidFromOutside)
            running += amount;

        QString type;
        QString merchant;
        bool withNote = false;
        if (t == u"payment" || t == u"charge") {
            // A charge of +15 gives Received + 2, the request form of a received payment. An
            // amount of 0 counts as sent.
            type = literal((amount.isPositive() ? Received : Sent) + (t == u"charge" ? 2 : 0));
            merchant = texts.names.get(party.empty() ? typeWord : party);
            withNote = true;
        } else if (t == u"venmo card transaction" || t == u"card transaction" || t == u"merchant transaction") {
            type = literal(CardPurchase);
            // Without a recipient the note serves as the merchant, and withNote stays false, so it
            // is not repeated in the details.
            merchant = recipient.empty() ? note : CSV::toQString(recipient);
            const auto location = cell(row, c.terminalLocation);
            // Commas are taken out of the place: "Springfield, IL" is appended as " Springfield
            // IL". A location of just "Venmo" adds nothing.
            if (!location.empty() && CSV::Lowered(location).view() != u"venmo")
                merchant += u' ' + CSV::toQString(location).remove(u',');
        } else if (t.contains(u"transfer")) {
            // Reached by every type containing "transfer", whatever stands around it: "Standard
            // Transfer" without a destination gives the merchant "Standard Transfer to bank".
            type = literal(TransferToBank);
            const auto destination = cell(row, c.destination);
            merchant = CSV::toQString(typeWord) + QStringLiteral(" to ")
                + (destination.empty() ? QStringLiteral("bank") : CSV::toQString(destination));
        } else if (t.contains(u"add funds")) {
            type = literal(AddFunds);
            merchant = CSV::toQString(typeWord) + QStringLiteral(" from ")
                + (funding.empty() ? QStringLiteral("card") : CSV::toQString(funding));
        } else {
            type = texts.names.get(typeWord);
            // The first of party, note and type that is not empty, so the row shows a merchant
            // whenever the cells give one.
            merchant = !party.empty() ? texts.names.get(party) : (!note.isEmpty() ? note : type);
            withNote = true;
        }

        const QString statementType = texts.statementTypes.get(typeWord, [&] {
            // "Venmo Card Transaction" leaves "Card Transaction". A type of which nothing remains
            // gives an empty text, and the detail is then omitted.
            const QString remaining = CSV::toQString(typeWord).remove(QStringLiteral("Venmo "), Qt::CaseInsensitive);
            return remaining.isEmpty() ? QString() : QStringLiteral("Statement type: ") + remaining;
        });
        QStringList details;
        // Each condition counts as 0 or 1, and the last 1 is for the ID line, which is added in
        // every case.
        details.reserve(int(withNote && !note.isEmpty()) + int(paidFromOutside) + int(!statementType.isEmpty()) + 1);
        if (withNote && !note.isEmpty())
            details.append(QStringLiteral("Note: ") + note);
        if (paidFromOutside) {
            details.append(texts.paidWith.get(funding, [&] {
                return CSV::concat(u"Paid with ", funding, u" (not from the balance)");
            }));
        }
        if (!statementType.isEmpty())
            details.append(statementType);
        details.append(CSV::concat(u"ID ", cell(row, c.id)));

        Transaction main;
        main.date = raw.day;
        // The whole row has already been applied, so a main line and its fee line both show the
        // balance after the two of them.
        main.balance = running;
        main.account = account;
        main.sourceFile = fileName;
        main.page = 1;
        main.id = nextId();
        // With a total of -10.25 and a fee of -0.25, this line gets -10.00 and the fee line -0.25,
        // which add up to the total again.
        main.amount = amount - fee;   // the total includes the fee, which gets its own line
        main.type = type;
        main.merchant = merchant;
        main.details = details;

        if (fee.isZero()) {
            statement.transactions.append(std::move(main));
            continue;
        }
        // Copied before `main` is moved into the list; date, balance, account and source file
        // carry over, and the fields that differ are set below.
        Transaction feeLine = main;
        feeLine.id = nextId();
        feeLine.amount = fee;
        feeLine.type = literal(Fee);
        // A transfer names its own fee, such as "Instant Transfer Fee"; other types share one
        // general text.
        feeLine.merchant = type == literal(TransferToBank) ? CSV::concat(u"", typeWord, u" Fee") : literal(TransactionFee);
        feeLine.details = QStringList{QStringLiteral("Fee on: ") + merchant} + details;
        statement.transactions.append(std::move(main));
        statement.transactions.append(std::move(feeLine));
    }

    // The rows are sorted, so the first and last give the period. With no kept rows both ends stay
    // unset.
    if (!kept.empty()) {
        statement.periodStart = kept.front().day;
        statement.periodEnd = kept.back().day;
    }

    // The comparison needs both balances. Either warning leaves the transactions in place; it just
    // tells the user that the totals are unverified or do not agree.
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

template<typename Char>
bool isVenmoText(CSV::Text<Char> text)
{
    // Searches for three fixed phrases without parsing any rows, so a match does not promise that
    // parse() will find a usable heading. Case matters.
    return containsAscii(text, "Account Activity") && containsAscii(text, "Amount (total)")
        && containsAscii(text, "Funding Source");
}

std::u16string_view units(QStringView text)
{
    // A view of the same UTF-16 units without a copy, valid as long as the caller's text.
    return std::u16string_view(text.utf16(), size_t(text.size()));
}

std::string_view bytes(QUtf8StringView text)
{
    // UTF-8 units may be read as char, so this is again a view and not a conversion.
    return std::string_view(reinterpret_cast<const char *>(text.data()), size_t(text.size()));
}

} // namespace

bool isVenmo(QStringView text)
{
    return isVenmoText(units(text));
}

bool isVenmo(QUtf8StringView text)
{
    return isVenmoText(bytes(text));
}

std::optional<Decimal> money(QStringView text)
{
    return csvAmount(text, Parentheses::NotANumber);
}

ParsedStatement parse(QStringView text, const QString &fileName)
{
    return parseText(units(text), fileName);
}

ParsedStatement parse(QUtf8StringView text, const QString &fileName)
{
    return parseText(bytes(text), fileName);
}

} // namespace bw::VenmoParser
