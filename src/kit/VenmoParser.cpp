#include "VenmoParser.h"

#include "CSV.h"
#include "Regex.h"
#include "StatementText.h"
#include "UtcCalendar.h"

#include <QHash>
#include <QTime>

#include <algorithm>

namespace bw::VenmoParser {
namespace {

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
    int secondOfDay = 0;
    int order = 0;
};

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
            if (column == c.sender ? amount.isNegative() : amount.isPositive())
                ++tally.asHolder;
        }
    }
    QString holder;
    Tally best;
    for (const QString &name : seen) {
        const Tally tally = tallies.value(name);
        if (tally.count > best.count || (tally.count == best.count && tally.asHolder > best.asHolder)) {
            best = tally;
            holder = name;
        }
    }
    return holder;
}

bool isSkippedStatus(const QString &status)
{
    static const QStringList skipped = {
        QStringLiteral("failed"), QStringLiteral("canceled"), QStringLiteral("cancelled"),
        QStringLiteral("declined"), QStringLiteral("rejected"), QStringLiteral("refunded"),
    };
    return skipped.contains(status.toLower());
}

} // namespace

bool isVenmo(QStringView text)
{
    return text.contains(u"Account Activity") && text.contains(u"Amount (total)")
        && text.contains(u"Funding Source");
}

std::optional<Decimal> money(QStringView text)
{
    return csvAmount(text, Parentheses::NotANumber);
}

ParsedStatement parse(QStringView text, const QString &fileName)
{
    const QList<QStringList> rows = CSV::parse(text);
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
    if (c.id < 0 || c.type < 0)
        return ParsedStatement::withWarning(fileName, QStringLiteral("Unrecognized Venmo CSV columns"));

    ParsedStatement statement;
    statement.fileName = fileName;

    std::optional<Decimal> beginning;
    std::optional<Decimal> ending;
    QList<Raw> kept;
    for (qsizetype i = headingIndex + 1; i < rows.size(); ++i) {
        const QStringList &row = rows.at(i);
        if (trimmedCell(row, 0).startsWith(u"Cryptocurrency"))
            break;
        if (trimmedCell(row, c.id).isEmpty()) {
            if (!beginning)
                beginning = money(trimmedCell(row, c.beginningBalance));
            if (auto value = money(trimmedCell(row, c.endingBalance)))
                ending = value;
            continue;
        }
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

    std::stable_sort(kept.begin(), kept.end(), [](const Raw &a, const Raw &b) {
        if (a.day != b.day)
            return a.day < b.day;
        if (a.secondOfDay != b.secondOfDay)
            return a.secondOfDay < b.secondOfDay;
        return a.order < b.order;
    });

    const QString holder = accountHolder(kept, c);
    Decimal running = beginning.value_or(Decimal());
    int counter = 0;

    for (const Raw &raw : kept) {
        const QStringList &row = raw.row;
        const Decimal amount = money(trimmedCell(row, c.amount)).value_or(Decimal());
        const Decimal fee = -money(trimmedCell(row, c.fee)).value_or(Decimal()).abs();
        const QString note = trimmedCell(row, c.note).replace(QStringLiteral(":venmo_dollar:"), QStringLiteral("💵"));
        const QString funding = trimmedCell(row, c.funding);
        const QString sender = trimmedCell(row, c.sender);
        const QString recipient = trimmedCell(row, c.recipient);
        const QString party = sender == holder ? recipient : sender;
        const QString typeWord = trimmedCell(row, c.type);
        const QString t = typeWord.toLower();

        // A payment made with a card or bank account never touches the Venmo balance.
        const bool fundedOutside = !funding.isEmpty() && funding.toLower() != u"venmo balance";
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
            type = amount.isPositive() ? QStringLiteral("Payment Received") : QStringLiteral("Payment Sent");
            if (t == u"charge")
                type += QStringLiteral(" (Request)");
            merchant = party.isEmpty() ? typeWord : party;
            addNote();
        } else if (t == u"venmo card transaction" || t == u"card transaction" || t == u"merchant transaction") {
            type = QStringLiteral("Card Purchase");
            merchant = recipient.isEmpty() ? note : recipient;
            const QString location = trimmedCell(row, c.terminalLocation);
            if (!location.isEmpty() && location.toLower() != u"venmo")
                merchant += u' ' + QString(location).remove(u',');
        } else if (t.contains(u"transfer")) {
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
        const QString statementType = QString(typeWord).remove(QStringLiteral("Venmo "), Qt::CaseInsensitive);
        if (!statementType.isEmpty())
            details.append(QStringLiteral("Statement type: ") + statementType);
        details.append(QStringLiteral("ID ") + trimmedCell(row, c.id));

        Transaction main;
        main.date = raw.day;
        main.balance = running;
        main.account = account;
        main.sourceFile = fileName;
        main.page = 1;
        main.id = fileName + u'#' + QString::number(++counter);
        main.amount = amount - fee;   // the total includes the fee, which gets its own line
        main.type = type;
        main.merchant = merchant;
        main.details = details;

        if (fee.isZero()) {
            statement.transactions.append(std::move(main));
            continue;
        }
        Transaction feeLine = main;
        feeLine.id = fileName + u'#' + QString::number(++counter);
        feeLine.amount = fee;
        feeLine.type = QStringLiteral("Fee");
        feeLine.merchant = type == u"Transfer to Bank" ? typeWord + QStringLiteral(" Fee")
                                                       : QStringLiteral("Transaction Fee");
        feeLine.details = QStringList{QStringLiteral("Fee on: ") + merchant} + details;
        statement.transactions.append(std::move(main));
        statement.transactions.append(std::move(feeLine));
    }

    if (!kept.isEmpty()) {
        statement.periodStart = kept.first().day;
        statement.periodEnd = kept.last().day;
    }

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

} // namespace bw::VenmoParser
