// The CSV statement reading works on views into the file's bytes; the reading it replaced, one
// QString per cell, is kept as the oracle (tests/reference). Both must give the same result on
// every input: the fixtures, and generated files with quotes, line breaks in fields, byte-order
// marks, CR, LF and CR LF, debit and credit columns, pending rows, repeated ids, text beyond
// ASCII and damage.

#include "StatementTestSupport.h"

#include "kit/BankCSVParser.h"
#include "kit/CSV.h"
#include "kit/CsvText.h"
#include "kit/StatementParser.h"
#include "kit/StatementText.h"
#include "kit/VenmoParser.h"
#include "reference/ReferenceCsvReading.h"

#include <QDirIterator>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace bw;

namespace {

// Both readings are given this same label, so a difference in a labelled result can't come from
// the label.
const BankCSVLabel harbor{u"Harbor CU"_qs, u"Checking (0773)"_qs};

std::string show(const QString &text)
{
    return text.toStdString();
}

// Used for failure messages only. A missing institution prints as "-" and an empty list of details
// as "[]", so two transactions that same() tells apart can look alike here when their details are
// no entry and one empty entry.
QString describe(const Transaction &t)
{
    return QStringList{t.id, t.date.toString(Qt::ISODate), t.amount.toString(), t.balance.toString(), t.account,
                       t.type, u"["_qs + t.details.join(u" | "_qs) + u"]"_qs, t.merchant, t.sourceFile,
                       QString::number(t.page), t.institution.value_or(u"-"_qs)}
        .join(u" ; "_qs);
}

// Equal, or both not a number (which compares unequal to everything, itself included).
bool same(const Decimal &a, const Decimal &b)
{
    // If just one side is not a number the result is false either way: with a NaN it is b.isNaN(),
    // and with only b NaN, a == b is false.
    return a.isNaN() ? b.isNaN() : a == b;
}

// Compares the same fields that describe() prints. A field added to Transaction must be added to
// both, or a difference in it passes unnoticed.
bool same(const Transaction &a, const Transaction &b)
{
    return a.id == b.id && a.date == b.date && same(a.amount, b.amount) && same(a.balance, b.balance)
        && a.account == b.account && a.type == b.type && a.details == b.details && a.merchant == b.merchant
        && a.sourceFile == b.sourceFile && a.page == b.page && a.institution == b.institution;
}

::testing::AssertionResult same(const ParsedStatement &now, const ParsedStatement &before)
{
    if (now.fileName != before.fileName)
        return ::testing::AssertionFailure() << "file name " << show(now.fileName) << " vs " << show(before.fileName);
    if (now.periodStart != before.periodStart || now.periodEnd != before.periodEnd)
        return ::testing::AssertionFailure() << "period differs";
    // Warnings are compared as an ordered list, so their wording, their number and their order
    // must all agree.
    if (now.warnings != before.warnings) {
        return ::testing::AssertionFailure() << "warnings\n  now:    " << show(now.warnings.join(u" | "_qs))
                                             << "\n  before: " << show(before.warnings.join(u" | "_qs));
    }
    // Must come before the loop below, which uses one index for both lists.
    if (now.transactions.size() != before.transactions.size()) {
        return ::testing::AssertionFailure() << "transactions " << now.transactions.size() << " vs "
                                             << before.transactions.size();
    }
    for (qsizetype i = 0; i < now.transactions.size(); ++i) {
        if (!same(now.transactions[i], before.transactions[i])) {
            return ::testing::AssertionFailure() << "transaction " << i << "\n  now:    " << show(describe(now.transactions[i]))
                                                 << "\n  before: " << show(describe(before.transactions[i]));
        }
    }
    return ::testing::AssertionSuccess();
}

// The text of the bytes, or nothing if they are not well-formed UTF-8. Callers that dereference
// the result at once rely on having passed good UTF-8.
std::optional<QString> decoded(QByteArrayView bytes)
{
    // With Stateless, a sequence cut off at the end of the bytes counts as an error instead of
    // being held back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() gives a lazy result; making it a QString runs the decoding, so hasError() says
    // something only after this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Compares every way in which the two readings take a CSV file: as a file through the
// dispatcher (with and without a label), the labelling sheet's preview, and the readers' and
// splitter's text entry points. Stops at the first difference.
class Agreement
{
public:
    // An ASSERT can't stand in a constructor, because it returns from the function, so a failure
    // here is recorded and the test goes on.
    Agreement() { EXPECT_TRUE(m_dir.isValid()); }

    ::testing::AssertionResult check(const QByteArray &bytes, const QString &fileName = u"export.csv"_qs)
    {
        // One directory serves all calls, and most tests pass the same name each time, so a path
        // holds the bytes of the latest call only. All reading from it is done before check()
        // returns.
        const QString path = testsupport::writeFile(m_dir.path(), fileName, bytes);
        if (StatementParser::needsLabel(path) != reference::needsLabel(path))
            return ::testing::AssertionFailure() << "needsLabel differs";
        if (auto r = same(StatementParser::parse(path), reference::parseStatement(path)); !r)
            return r << " (no label)";
        // A name unlike the file's own and with a dash beyond ASCII, so a reading that took the
        // name from the path instead of the argument would show up as a difference in the file
        // name.
        const QString source = u"Harbor – Checking.csv"_qs;
        if (auto r = same(StatementParser::parse(path, harbor, source), reference::parseStatement(path, harbor, source)); !r)
            return r << " (labelled)";
        if (BankCSVParser::preview(path) != reference::bank::preview(path))
            return ::testing::AssertionFailure() << "preview differs";

        // A large export is read in pieces: cut this one into pieces as small as they come.
        if (const auto file = readUtf8Bytes(path)) {
            // The dereference counts on readUtf8Bytes giving a value only for text that the strict
            // decoder takes too. The oracle is read once, since it has no piece size.
            const ParsedStatement before = reference::bank::parse(*decoded(file->text()), source, harbor);
            // The result must not depend on the piece size: 1 byte is less than any row with
            // content, 5 bytes is about a cell, and 40 bytes can hold a few short rows.
            for (qsizetype pieceBytes : {1, 5, 40}) {
                if (auto r = same(BankCSVParser::parse(QUtf8StringView(file->text()), source, harbor, pieceBytes), before); !r)
                    return r << " (in pieces of " << pieceBytes << " bytes)";
            }
        }

        // Damaged bytes often have no text, so the text entry points are skipped for them; the
        // comparisons by file above have run all the same.
        if (const auto text = decoded(bytes)) {
            if (auto r = checkText(*text); !r)
                return r;
        }
        return ::testing::AssertionSuccess();
    }

    // The text entry points, which take any UTF-16 text, lone surrogates included.
    static ::testing::AssertionResult checkText(const QString &text)
    {
        // Every text goes to the splitter, both recognisers and both parsers, whatever kind of
        // file it was made as. What the Venmo parser makes of a bank export has to agree as well,
        // and the other way round.
        if (CSV::parse(text) != reference::csvParse(text))
            return ::testing::AssertionFailure() << "CSV::parse differs";
        if (BankCSVParser::isBankCSV(text) != reference::bank::isBankCSV(text))
            return ::testing::AssertionFailure() << "isBankCSV differs";
        if (VenmoParser::isVenmo(text) != reference::venmo::isVenmo(text))
            return ::testing::AssertionFailure() << "isVenmo differs";
        // Kept for two comparisons, one with the default piece size and one with a piece size of
        // 2.
        const ParsedStatement before = reference::bank::parse(text, u"t.csv"_qs, harbor);
        if (auto r = same(BankCSVParser::parse(text, u"t.csv"_qs, harbor), before); !r)
            return r << " (bank export text)";
        if (auto r = same(BankCSVParser::parse(text, u"t.csv"_qs, harbor, 2), before); !r)
            return r << " (bank export text, in pieces)";
        if (auto r = same(VenmoParser::parse(text, u"v.csv"_qs), reference::venmo::parse(text, u"v.csv"_qs)); !r)
            return r << " (Venmo text)";
        return ::testing::AssertionSuccess();
    }

private:
    // Removes the directory and the files in it when the Agreement goes out of scope.
    QTemporaryDir m_dir;
};

// ---------------------------------------------------------------------------------------------
// Generated files

class Generator
{
public:
    // One seed gives one sequence of draws, so the seed in a failure message makes the same file
    // again. This holds for one standard library only, because the distributions and std::shuffle
    // may differ between them. Adding or moving a draw changes all that follow it for that seed.
    explicit Generator(unsigned seed) : m_random(seed) {}

    // Gives 0 to n - 1, both included. n must be at least 1, as a range from 0 to -1 is undefined;
    // that is why callers with a possibly empty text pass its size plus one.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    // chance(5) is true for the draws 0 to 4 out of 0 to 99. It takes a draw from the sequence
    // whichever way it comes out.
    bool chance(int percent) { return below(100) < percent; }
    // Takes braced lists as well as arrays. A braced list is a temporary array, and the reference
    // returned into it is good only until the end of the full expression, so the value has to be
    // copied at once.
    template<typename T, size_t N>
    const T &pick(const T (&items)[N]) { return items[below(int(N))]; }
    QString pick(const QStringList &items) { return items.at(below(int(items.size()))); }

    // A quarter upper case, a quarter lower case, and the other half (draws 2 and 3) as given.
    QString cased(const QString &text)
    {
        switch (below(4)) {
        case 0: return text.toUpper();
        case 1: return text.toLower();
        default: return text;
        }
    }

    // Three of the eleven pads are empty, so each side stays bare about 27 times in 100. The
    // others are spaces to QString::trimmed(), except U+200B, which is not a space to Qt and must
    // survive trimming.
    QString padded(const QString &text)
    {
        static const QStringList pads = {u""_qs, u""_qs, u""_qs, u" "_qs, u"  "_qs, u"\t"_qs, u"\u00a0"_qs,
                                         u"\u3000"_qs, u"\u2028"_qs, u"\u0085"_qs, u"\u200b"_qs};
        return pick(pads) + text + pick(pads);
    }

    // Writes the day in one of eight ways, chosen anew on each call, so one file mixes formats and
    // the readers can't settle on the format of the first row.
    QString date(QDate day)
    {
        // In 4 of 100 calls the day is dropped for a text at the edge of what is a date: days and
        // months that don't exist, years of odd length, spaces beyond ASCII, a digit that isn't
        // ASCII (U+0663). The test asks that both readings take or refuse each alike, not that
        // either is right.
        if (chance(4)) {
            return pick({u""_qs, u"2/30/2024"_qs, u"13/1/2024"_qs, u"3/5/224"_qs, u"pending"_qs, u"3/5/2024 10:15"_qs,
                         u"Mrz 5, 2024"_qs, u"Mar\u00a05, 2024"_qs, u"Mar\u20035,\u20032024"_qs, u"Mar\v5,\f2024"_qs,
                         u"mar  5,2024"_qs, u"\u0663/5/2024"_qs, u"03/05/2024\u00a0"_qs, u"2024-3-5"_qs, u"12345/1/2024"_qs,
                         u"3/5/02024"_qs, u"Feb 29, 2023"_qs, u"XYZ 1, 2024"_qs, u"3-5-24"_qs, u"2024/3/5"_qs, u"3//2024"_qs});
        }
        const int y = day.year(), m = day.month(), d = day.day();
        switch (below(8)) {
        case 0: return u"%1/%2/%3"_qs.arg(m).arg(d).arg(y);
        case 1: return u"%1/%2/%3"_qs.arg(m, 2, 10, QChar(u'0')).arg(d, 2, 10, QChar(u'0')).arg(y);
        case 2: return day.toString(u"yyyy-MM-dd");
        // Two digits leave the century open: 1990 and 2090 are both written 90, and both readings
        // must choose the same one.
        case 3: return u"%1/%2/%3"_qs.arg(m).arg(d).arg(y % 100, 2, 10, QChar(u'0'));
        case 4: return day.toString(u"MM-dd-yyyy");
        case 5: return day.toString(u"yyyy/M/d");
        // The locale is fixed, so the month names are English whatever machine the test runs on.
        case 6: return QLocale(QLocale::English).toString(day, u"MMM d, yyyy");
        default: return cased(QLocale(QLocale::English).toString(day, u"MMM  d,yyyy"));
        }
    }

    // Writes an amount held in whole cents, so the digits come out exact. The sign is placed by
    // the case chosen: in front, around the currency sign, or as parentheses.
    QString money(qint64 cents)
    {
        // Texts at the edge of what is a number: no digits, more than one point, full-width
        // digits, a minus sign beyond ASCII (U+2212), an exponent, and values with very many
        // digits.
        if (chance(3)) {
            return pick({u""_qs, u" $ "_qs, u"()"_qs, u"n/a"_qs, u"99999999999999999999999999999999999999"_qs,
                         u"999999999999999999999999999999999999999"_qs, u"\uff11\uff12"_qs, u"\u22125.00"_qs, u"+"_qs,
                         u"12.34 USD"_qs, u".5"_qs, u"1.2.3"_qs, u"- 0"_qs, u"(\u00a015.00)"_qs, u"$1,2,3"_qs,
                         u"1e3"_qs, u"\t-4.5"_qs});
        }
        // Sign and digits are made apart because the division loses the sign of small amounts: for
        // -5 cents, 5 / 100 gives 0 and 5 % 100 gives 5, padded to "05", so the digits are "0.05"
        // and the minus is added below. Without the padding it would read 0.5.
        const QString digits = QString::number(std::abs(cents) / 100) + u'.'
            + QString::number(std::abs(cents) % 100).rightJustified(2, u'0');
        const bool negative = cents < 0;
        switch (below(7)) {
        case 0: return (negative ? u"-"_qs : u""_qs) + digits;
        // The English locale groups thousands, so 1234567 cents become $12,345.67. The comma then
        // makes cell() quote the value.
        case 1: return (negative ? u"-$"_qs : u"$"_qs) + QLocale(QLocale::English).toString(double(std::abs(cents)) / 100, 'f', 2);
        case 2: return negative ? u"("_qs + digits + u")"_qs : digits;
        case 3: return (negative ? u"$-"_qs : u"+ "_qs) + digits;
        case 4: return (negative ? u"- $"_qs : u"+ $"_qs) + digits;
        case 5: return (negative ? u"-"_qs : u"+"_qs) + digits + u" USD"_qs;
        // Drops the cents, so -1999 is written -19. The amount in the file is then not the one
        // added to the running balance, and the balances don't add up.
        default: return (negative ? u"-"_qs : u""_qs) + QString::number(std::abs(cents) / 100);
        }
    }

    QString description()
    {
        // U+212A (Kelvin sign) and U+017F (long s) fold to k and s when case is ignored, so an
        // ASCII-only comparison of the prefixes would miss them. The two spellings of Strasse are
        // a pair that only full case folding would make equal. Commas, quotes and line breaks
        // force cell() to quote.
        static const QStringList words = {
            u"Coffee Co"_qs, u"HOME BANKING WITHDRAWAL TO SHARE 01"_qs, u"Home Banking Deposit Paycheck"_qs,
            u"home banking transfer"_qs, u"Home banking "_qs, u"Home ban\u212Aing Deposit Kelvin"_qs,
            u"Home banking Withdrawal "_qs, u"to share 5"_qs, u"From  Share 12"_qs, u"from \u017Fhare 3"_qs,
            u"To Share\u00a07"_qs, u"SHARETO share 9"_qs, u"Payroll, ACME \"Inc\""_qs, u"Caf\u00e9 du Monde"_qs,
            u"Line one\nline two"_qs, u"Line one\r\nline two"_qs, u"\U0001F600 Smile"_qs, u"ÉCOLE"_qs, u"école"_qs,
            u"Rent"_qs, u""_qs, u"=SUM(A1)"_qs, u"a,b,c"_qs, u"\"quoted\""_qs, u"Stra\u00dfe"_qs, u"STRASSE"_qs,
        };
        return padded(pick(words));
    }

    // A cell as written in the file: bare when it can be, quoted otherwise or at random, and
    // now and then quoted in a way a careless writer would.
    QString cell(const QString &value)
    {
        // These four characters would otherwise end the cell or the row, or open quotes in it.
        const bool needs = value.contains(u',') || value.contains(u'"') || value.contains(u'\n') || value.contains(u'\r');
        // A quarter of the values that could stand bare are quoted too, and must be read the same
        // as without quotes.
        if (needs || chance(25)) {
            QString escaped = value;
            escaped.replace(u"\""_qs, u"\"\""_qs);
            // The quotes open after the first character, so abc is written a"bc". That first
            // character goes out unprotected: if it is a comma, as in ",,", it ends the cell and
            // the row gains one.
            if (chance(3) && !value.isEmpty())
                return value.left(1) + u"\""_qs + escaped.mid(1) + u"\""_qs;   // a"bc"
            return u"\""_qs + escaped + u"\""_qs;
        }
        return value;
    }

    // Styles 0 to 2 keep one line end through the file; from 3 on, each call draws its own.
    // Callers draw from five styles, so two files in five are mixed. There a CR before an empty
    // line that ends in LF joins with it into one CR LF.
    QString lineEnd(int style)
    {
        static const QStringList ends = {u"\n"_qs, u"\r\n"_qs, u"\r"_qs};
        return style < 3 ? ends.at(style) : pick(ends);
    }

    // The last step for both kinds of file: a stray quote in the text, then UTF-8, then byte-order
    // marks in front, which have to come last to be at the start.
    QByteArray finish(QString text)
    {
        if (chance(3))
            text.insert(below(int(text.size()) + 1), u'"');   // a quote that may never close
        // A surrogate pair can be split by the quote above or by cell(), and toUtf8() writes a
        // replacement for a lone half. So the bytes are always good UTF-8 here, which the tests
        // need when they dereference decoded().
        QByteArray bytes = text.toUtf8();
        if (chance(15))
            bytes.prepend("\xEF\xBB\xBF");
        // Drawn apart from the mark above, so now and then (0.15 times 0.03, about 1 file in 220)
        // a file starts with two marks.
        if (chance(3))
            bytes.prepend("\xEF\xBB\xBF");
        return bytes;
    }

    // Makes a bank export: it chooses the columns and a heading for each, shuffles them, may put
    // lines before the heading, and then fills the rows. Cells are filled by the column's kind
    // while the file shows only its name, so the readings have to find the columns by the
    // headings.
    QByteArray bankExport()
    {
        struct Column
        {
            QString name;
            int kind;
        };
        // Names what goes into a column's cells, whichever of its headings was picked. All but
        // Other have a case of their own in the row loop; Other falls to the default.
        enum Kind { Date, Description, Amount, Debit, Credit, Id, Effective, TransactionType, Status, Check,
                    Reference, Category, Type, Balance, Memo, Extended, Other };
        QList<Column> columns = {
            {pick({u"Date"_qs, u"Posting Date"_qs, u"Posted Date"_qs, u"Transaction Date"_qs, u"Post Date"_qs}), Date},
            {pick({u"Description"_qs, u"Payee"_qs, u"Name"_qs, u"Transaction Description"_qs, u"Merchant"_qs}), Description},
        };
        // The draw 0 gives the amount alone, 1 gives debit and credit, and 2 gives all three,
        // where a row can state its amount twice.
        const int amounts = below(3);   // amount, debit and credit, or all three
        if (amounts != 1)
            columns.append({pick({u"Amount"_qs, u"Transaction Amount"_qs}), Amount});
        if (amounts != 0) {
            columns.append({pick({u"Debit"_qs, u"Debits"_qs, u"Withdrawal"_qs, u"Withdrawals"_qs, u"Debit Amount"_qs}), Debit});
            columns.append({pick({u"Credit"_qs, u"Credits"_qs, u"Deposit"_qs, u"Deposits"_qs, u"Credit Amount"_qs}), Credit});
        }
        // Each is taken 55 times in 100, which makes between six and seven of the twelve on
        // average. The last can bring a column without a name or a second "Date", whose cells hold
        // nothing or "x", so a reading that settled on another of two equal headings would show.
        const std::pair<QStringList, int> optional[] = {
            {{u"Transaction ID"_qs, u"ID"_qs}, Id}, {{u"Effective Date"_qs}, Effective},
            {{u"Transaction Type"_qs}, TransactionType}, {{u"Status"_qs, u"Posting Status"_qs}, Status},
            {{u"Check Number"_qs, u"Check #"_qs, u"Check"_qs}, Check}, {{u"Reference Number"_qs, u"Reference"_qs}, Reference},
            {{u"Category"_qs, u"Transaction Category"_qs}, Category}, {{u"Type"_qs}, Type},
            {{u"Balance"_qs, u"Running Balance"_qs, u"Ledger Balance"_qs}, Balance}, {{u"Memo"_qs, u"Notes"_qs}, Memo},
            {{u"Extended Description"_qs}, Extended}, {{u"Notes2"_qs, u""_qs, u"Date"_qs}, Other},
        };
        for (const auto &[names, kind] : optional) {
            if (chance(55))
                columns.append({pick(names), kind});
        }
        // The heading line and the rows both go through this list after the shuffle, which keeps
        // cells under their headings.
        std::shuffle(columns.begin(), columns.end(), m_random);

        const int style = below(5);
        QString text;
        // One file in four can have lines before the heading, from none to 11. The start value is
        // drawn once, when the loop begins.
        for (int i = below(4) == 0 ? below(12) : 0; i > 0; --i)
            text += cell(pick({u"Account Name : Everyday Checking"_qs, u"Export"_qs, u""_qs, u",,"_qs})) + lineEnd(style);
        QStringList heading;
        for (const Column &c : columns)
            heading.append(cell(chance(20) ? padded(cased(c.name)) : c.name));
        text += heading.join(u',') + lineEnd(style);

        // "A1#2" and "A1#3" are ids in the file that look like the numbers given to repeats of A1,
        // so numbering a second A1 can run into an id already in use. " A1 " differs from A1 only
        // until it is trimmed.
        static const QStringList ids = {u"A1"_qs, u"A1#2"_qs, u"A1#3"_qs, u"R9"_qs, u"B7"_qs, u""_qs, u""_qs, u" A1 "_qs};
        // Days stop at 28 so that the date is valid in every month.
        QDate day(2024, 1 + below(12), 1 + below(28));
        const int direction = below(3) - 1;   // newest first, one day, oldest first
        qint64 balance = below(100000);
        // Can be 0, which leaves a heading without rows.
        const int rows = below(40);
        for (int r = 0; r < rows; ++r) {
            if (chance(5)) {
                // A row without content, either spaces between commas or nothing at all.
                text += (chance(50) ? u" , , "_qs : u""_qs) + lineEnd(style);
                continue;
            }
            const qint64 cents = below(2) ? -below(20000) : below(20000);
            balance += cents;
            // With a step of 0 to 2 days, and none at all in 40 of 100 rows, several rows often
            // share a day.
            if (chance(60))
                day = day.addDays(direction * below(3));
            // Drawn once per row, so that the posting and the effective date can be the same text;
            // date() called twice could write one day in two formats.
            const QString dateText = date(day);
            QStringList cells;
            for (const Column &c : columns) {
                switch (c.kind) {
                case Date: cells.append(padded(dateText)); break;
                case Description: cells.append(description()); break;
                case Amount: cells.append(chance(90) ? money(cents) : u""_qs); break;
                // Filled for negative amounts only, and half the time with the sign turned, as
                // banks write a debit both as 5.00 and as -5.00. One time in ten it stays empty,
                // so a row may have no amount at all.
                case Debit: cells.append(cents < 0 && chance(90) ? money(chance(50) ? cents : -cents) : u""_qs); break;
                // Zero counts as a credit, so debit and credit are never both filled.
                case Credit: cells.append(cents >= 0 && chance(90) ? money(cents) : u""_qs); break;
                case Id: cells.append(pick(ids)); break;
                // In 40 of 100 rows this is the day before, written in a format of its own.
                case Effective: cells.append(chance(60) ? dateText : date(day.addDays(-1))); break;
                case TransactionType:
                    cells.append(pick({u"Debit"_qs, u"DEBIT"_qs, u" debit "_qs, u"Credit"_qs, u""_qs, u"ACH"_qs, u"Check"_qs,
                                       u"D\u00e9bit"_qs}));
                    break;
                case Status:
                    cells.append(pick({u"Posted"_qs, u"Posted"_qs, u""_qs, u"Pending"_qs, u"pending review"_qs, u" PENDING"_qs,
                                       u"P\u00e9nding"_qs}));
                    break;
                case Check: cells.append(chance(20) ? QString::number(1000 + below(100)) : u""_qs); break;
                case Reference: cells.append(pick(ids)); break;
                case Category: cells.append(pick({u""_qs, u"Dining"_qs, u"Income"_qs, u"Caf\u00e9s"_qs})); break;
                case Type: cells.append(pick({u""_qs, u"POS"_qs, u"ACH"_qs, u"Debit Card"_qs})); break;
                case Balance: {
                    // One balance in ten is a cent too high, which breaks the sum from row to row.
                    // The running balance itself stays right, so the next row fits again.
                    const qint64 shown = chance(10) ? balance + 1 : balance;
                    cells.append(chance(85) ? money(shown) : u""_qs);
                    break;
                }
                case Memo: cells.append(chance(30) ? description() : u""_qs); break;
                case Extended: cells.append(chance(50) ? description() : u""_qs); break;
                default: cells.append(pick({u""_qs, u"x"_qs}));
                }
            }
            // Keeps from none to all of the cells, so a row can end before columns that the
            // heading has. With none left the row is an empty line.
            if (chance(5))
                cells = cells.mid(0, below(int(cells.size()) + 1));
            // On a full row this goes beyond the last heading; on one just cut short it lands in
            // the column after the cut.
            if (chance(5))
                cells.append(u"extra"_qs);
            QStringList written;
            for (const QString &value : cells)
                written.append(cell(value));
            text += written.join(u',');
            // The last row goes without a line end in 30 of 100 files, so the final row must also
            // count when the text just stops.
            if (r + 1 < rows || chance(70))
                text += lineEnd(style);
        }
        return finish(text);
    }

    // Makes a Venmo statement: two title lines, the heading, a beginning balance, payments with
    // the odd ending balance between them, an ending balance and at times a section after it. Rows
    // are filled by heading name, so they stay right when columns are removed or shuffled.
    QByteArray venmo()
    {
        const QStringList heading = {u""_qs, u"ID"_qs, u"Datetime"_qs, u"Type"_qs, u"Status"_qs, u"Note"_qs, u"From"_qs,
                                     u"To"_qs, u"Amount (total)"_qs, u"Amount (fee)"_qs, u"Funding Source"_qs,
                                     u"Destination"_qs, u"Beginning Balance"_qs, u"Ending Balance"_qs,
                                     u"Terminal Location"_qs};
        QStringList columns = heading;
        // Counting starts at 1 here and in the shuffle below, so the nameless first column always
        // stays in front.
        if (chance(10))
            columns.removeAt(1 + below(int(columns.size()) - 1));
        if (chance(10))
            std::shuffle(columns.begin() + 1, columns.end(), m_random);
        const int style = below(5);
        // Columns without a value in the hash become empty cells, and values for a removed column
        // are dropped.
        auto line = [&](const QHash<QString, QString> &values) {
            QStringList cells;
            for (const QString &c : columns)
                cells.append(cell(values.value(c)));
            return cells.join(u',') + lineEnd(style);
        };

        // The user name comes with and without @, with spaces around it, beyond ASCII, empty, and
        // not at all.
        QString text = cell(pick({u"Account Statement - (@demo-user)"_qs, u"Account Statement - (demo-user)"_qs,
                                  u"Account Statement - ( @demo-user )"_qs, u"Account Statement"_qs, u"Account Statement - ( )"_qs,
                                  u"Account Statement - (@d\u00e9mo)"_qs}))
            + lineEnd(style) + u"Account Activity"_qs + lineEnd(style);
        QStringList headingCells;
        for (const QString &c : columns)
            headingCells.append(cell(c));
        text += headingCells.join(u',') + lineEnd(style);

        qint64 balance = below(50000);
        // Missing in 15 of 100 files, so the readings must also agree where there is no starting
        // point for the balance.
        if (chance(85))
            text += line({{u"Beginning Balance"_qs, money(balance)}});
        static const QStringList names = {u"Demo User"_qs, u"Demo User"_qs, u"Pat"_qs, u"Sam"_qs, u""_qs, u"Caf\u00e9 Owner"_qs,
                                          u" Pat "_qs};
        const int rows = below(30);
        for (int r = 0; r < rows; ++r) {
            // An ending balance in the middle of the rows, with more payments after it.
            if (chance(5)) {
                text += line({{u"Ending Balance"_qs, money(balance)}});
                continue;
            }
            const qint64 cents = below(2) ? -below(20000) : below(20000);
            const qint64 feeCents = chance(15) ? below(300) : 0;
            const QString funding = pick({u""_qs, u"Venmo balance"_qs, u"VENMO BALANCE"_qs, u"Card *1234"_qs, u"Chase Checking"_qs});
            // Money sent from a card or from the Chase account leaves the balance as it was: -500
            // cents with "Card *1234" changes nothing, and with "Venmo balance" it takes off 5.00.
            // Money received is always added. Fees are not counted in.
            if (!(funding.startsWith(u"Card") || funding.startsWith(u"Chase")) || cents >= 0)
                balance += cents;
            const QDate day(2024, 3, 1 + below(28));
            QString datetime = day.toString(u"yyyy-MM-dd") + u"T%1:%2:%3"_qs.arg(below(24), 2, 10, QChar(u'0'))
                                                            .arg(below(60), 2, 10, QChar(u'0')).arg(below(60), 2, 10, QChar(u'0'));
            // Times at the edge: a day that doesn't exist, hour 24, a space in place of the T, a
            // last digit beyond ASCII, and spaces around a good value.
            if (chance(5))
                datetime = pick({u"03/02/2024"_qs, u"2024-02-30T09:00:00"_qs, u"2024-03-01T24:00:00"_qs, u""_qs,
                                 u"2024-03-01 09:00:00"_qs, u"2024-03-01T09:00:0\u0661"_qs, u" 2024-03-01T09:00:00 "_qs});
            // The parts of a braced list are evaluated left to right, so the draws come in the
            // order of the entries. Moving one changes the file a seed gives.
            text += line({
                {u"ID"_qs, chance(97) ? QString::number(1000 + r) : u""_qs},
                {u"Datetime"_qs, datetime},
                {u"Type"_qs, padded(pick({u"Payment"_qs, u"Charge"_qs, u"CHARGE"_qs, u"Standard Transfer"_qs, u"Instant Transfer"_qs,
                                          u"Add Funds"_qs, u"Merchant Transaction"_qs, u"Venmo Card Transaction"_qs,
                                          u"Card Transaction"_qs, u"Venmo Rewards"_qs, u"venmo venmo Payout"_qs, u""_qs,
                                          u"Paym\u00e9nt"_qs}))},
                {u"Status"_qs, pick({u"Complete"_qs, u"Complete"_qs, u"Issued"_qs, u"Failed"_qs, u"cancelled"_qs, u"Canceled"_qs,
                                     u"DECLINED"_qs, u"Rejected"_qs, u"refunded"_qs, u"Pending"_qs})},
                {u"Note"_qs, pick({u""_qs, u"Lunch :venmo_dollar:"_qs, u"Rent, March"_qs, u"\"Dinner\""_qs, u"multi\nline"_qs,
                                   u"\U0001F355"_qs})},
                {u"From"_qs, pick(names)},
                {u"To"_qs, pick(names)},
                {u"Amount (total)"_qs, money(cents)},
                {u"Amount (fee)"_qs, feeCents ? money(chance(50) ? feeCents : -feeCents) : u""_qs},
                {u"Funding Source"_qs, funding},
                {u"Destination"_qs, pick({u""_qs, u"Chase x1234"_qs})},
                {u"Terminal Location"_qs, pick({u""_qs, u"Austin, TX"_qs, u"VENMO"_qs, u"Venmo"_qs})},
            });
        }
        // One ending balance in five is 5 cents too high, for the case where the rows don't add up
        // to it.
        if (chance(85))
            text += line({{u"Ending Balance"_qs, money(chance(80) ? balance : balance + 5)}});
        // A further section after the statement's end, with a row that has an id, a time and an
        // amount like a payment, so the readings must agree on where the payments stop.
        if (chance(20)) {
            text += cell(u"Cryptocurrency"_qs) + lineEnd(style);
            text += line({{u"ID"_qs, u"9"_qs}, {u"Datetime"_qs, u"2024-03-06T10:00:00"_qs}, {u"Amount (total)"_qs, u"- $1.00"_qs}});
        }
        return finish(text);
    }

    // A few bytes changed at random: what damage the splitter must take alike.
    QByteArray damaged(QByteArray bytes)
    {
        // C3 and A9 together are the UTF-8 form of U+00E9, and each alone is malformed, as is 80.
        // The NUL shows any place that takes the bytes for a C string.
        static const char inserts[] = {'"', ',', '\r', '\n', ' ', '\xC3', '\xA9', '\x80', '\0'};
        for (int k = 1 + below(4); k > 0; --k) {
            // May be the end of the bytes, where inserting works but removing and overwriting are
            // skipped. With empty bytes this is 0, so damage can still be done.
            const int at = below(int(bytes.size()) + 1);
            switch (below(3)) {
            case 0: bytes.insert(at, pick(inserts)); break;
            case 1: if (at < bytes.size()) bytes.remove(at, 1 + below(3)); break;
            default: if (at < bytes.size()) bytes[at] = pick(inserts); break;
            }
        }
        return bytes;
    }

private:
    std::mt19937 m_random;
};

} // namespace

TEST(CsvReadingAgreement, Fixtures)
{
    Agreement agreement;
    int files = 0;
    for (const char *folder : {"/csv", "/statement_csv"}) {
        QDirIterator it(QStringLiteral(BW_CSV_CORPUS) + QLatin1StringView(folder), QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << show(path);
            // An EXPECT, so that one fixture that differs doesn't hide the others. The file keeps
            // its own name, which goes into the results compared.
            EXPECT_TRUE(agreement.check(file.readAll(), QFileInfo(path).fileName())) << show(path);
            ++files;
        }
    }
    // If the folders were empty or the path wrong, the loops would do nothing and the test would
    // pass without this.
    EXPECT_GE(files, 10);
}

// What the generated files reach, counted on the oracle's readings, so that a generator that
// stopped making some case would show.
struct Reached
{
    int read = 0;          // files giving transactions
    int numberedIds = 0;   // with an id given a "#2"
    int pending = 0;
    int unclosed = 0;
    int dateWarnings = 0;
    int fees = 0;

    // Each condition adds 0 or 1, so these are numbers of files, not of transactions or warnings.
    // It is called on the undamaged files alone, where the floors set in the tests don't depend on
    // the damage.
    void count(const ParsedStatement &s)
    {
        read += !s.transactions.isEmpty();
        numberedIds += std::any_of(s.transactions.begin(), s.transactions.end(),
                                   [](const Transaction &t) { return t.id.startsWith(u"bankcsv:") && t.id.contains(u"#2"); });
        const QString warnings = s.warnings.join(u'\n');
        pending += warnings.contains(u"pending transaction(s)");
        unclosed += warnings.contains(u"never closed");
        dateWarnings += warnings.contains(u"unreadable date");
        fees += std::any_of(s.transactions.begin(), s.transactions.end(), [](const Transaction &t) { return t.type == u"Fee"; });
    }
};

TEST(CsvReadingAgreement, GeneratedBankExports)
{
    Agreement agreement;
    Reached reached;
    for (unsigned seed = 0; seed < 400; ++seed) {
        // A generator for each seed, so a failing file can be made again without the ones before
        // it.
        Generator generate(seed);
        const QByteArray bytes = generate.bankExport();
        reached.count(reference::bank::parse(*decoded(bytes), u"x.csv"_qs, harbor));
        ASSERT_TRUE(agreement.check(bytes)) << "seed " << seed << "\n" << bytes.toStdString();
        // Goes on with the same generator, so the damage too follows from the seed.
        const QByteArray damaged = generate.damaged(bytes);
        ASSERT_TRUE(agreement.check(damaged)) << "damaged, seed " << seed << "\n" << damaged.toStdString();
    }
    EXPECT_GE(reached.read, 200);
    EXPECT_GE(reached.numberedIds, 50);
    EXPECT_GE(reached.pending, 50);
    // finish() puts a stray quote into 3 of 100 files, about 12 of these 400, which is why the
    // floor is this low.
    EXPECT_GE(reached.unclosed, 4);
    EXPECT_GE(reached.dateWarnings, 50);
}

TEST(CsvReadingAgreement, GeneratedVenmoStatements)
{
    Agreement agreement;
    Reached reached;
    for (unsigned seed = 0; seed < 300; ++seed) {
        Generator generate(seed);
        const QByteArray bytes = generate.venmo();
        reached.count(reference::venmo::parse(*decoded(bytes), u"v.csv"_qs));
        // The file name takes part in the comparison as well.
        ASSERT_TRUE(agreement.check(bytes, u"venmo.csv"_qs)) << "seed " << seed << "\n" << bytes.toStdString();
        const QByteArray damaged = generate.damaged(bytes);
        ASSERT_TRUE(agreement.check(damaged, u"venmo.csv"_qs)) << "damaged, seed " << seed << "\n" << damaged.toStdString();
    }
    EXPECT_GE(reached.read, 150);
    EXPECT_GE(reached.fees, 40);
    EXPECT_GE(reached.unclosed, 4);
    EXPECT_GE(reached.dateWarnings, 20);
}

// An export larger than a piece, read through the dispatcher as an import reads it: in pieces
// on several threads, cut between rows with quoted line breaks, CR LF and a few damaged rows.
TEST(CsvReadingAgreement, LargeExportReadInPieces)
{
    Generator generate(11);
    QString text = u"Transaction ID,Posting Date,Description,Amount,Balance,Status,Memo\r\n"_qs;
    QDate day(2026, 6, 30);
    qint64 balance = 5'000'000;
    // The size counts UTF-16 units, and UTF-8 never takes fewer bytes than that, so the file is at
    // least two pieces long.
    for (int r = 0; text.size() < 2 * BankCSVParser::pieceBytes; ++r) {
        const qint64 cents = generate.below(2) ? -generate.below(20000) : generate.below(20000);
        if (generate.chance(30))
            day = day.addDays(-1);
        // In the order of the heading above. About one id in fifty is "A1", so its repeats are
        // spread over the pieces, and their numbering has to come out as if the file had been read
        // in one go.
        const QStringList cells = {
            generate.chance(2) ? u"A1"_qs : QString::number(r), generate.date(day), generate.description(),
            generate.money(cents), generate.money(balance), generate.chance(3) ? u"Pending"_qs : u"Posted"_qs,
            generate.chance(10) ? u"note, with \"quotes\"\nand a line"_qs : QString(),
        };
        // Taken off after the row is written, because the rows run from newest to oldest: after a
        // balance of 50,000.00 with an amount of -10.00, the next row down shows 50,010.00.
        balance -= cents;
        QStringList written;
        // Notes and some descriptions have line breaks inside quotes, so a cut made at just any
        // line break could land within a cell.
        for (const QString &cell : cells)
            written.append(generate.cell(cell));
        text += written.join(u',') + u"\r\n"_qs;
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = testsupport::writeFile(dir.path(), u"large.csv"_qs, text.toUtf8());
    const ParsedStatement now = StatementParser::parse(path, harbor);
    // Makes sure that the rows were really read; two readings that both gave up would agree as
    // well.
    EXPECT_GT(now.transactions.size(), 10'000);
    EXPECT_TRUE(same(now, reference::parseStatement(path, harbor)));
}

// Every text of up to six units over the units that matter to the splitter, as UTF-16 and as
// UTF-8, whole and read again from where each row begins.
TEST(CsvReadingAgreement, SplitterOnEveryShortText)
{
    const char16_t units[] = {u'a', u',', u'"', u'\r', u'\n', u'\xFEFF', u'\u00e9'};
    const int n = int(std::size(units));
    // Seven units give 7 to the power of the length, 117,649 texts at length 6 and 137,257 in all,
    // with the empty text among them.
    for (int length = 0; length <= 6; ++length) {
        int total = 1;
        for (int k = 0; k < length; ++k)
            total *= n;
        for (int code = 0; code < total; ++code) {
            QString text;
            // The digits of code to base 7 choose the units, lowest first: code 9 at length 2
            // gives 9 % 7 = 2, the quote, then 1, the comma. Each text of a length comes up once.
            for (int k = 0, rest = code; k < length; ++k, rest /= n)
                text.append(QChar(units[rest % n]));
            const QList<QStringList> expected = reference::csvParse(text);
            ASSERT_EQ(CSV::parse(text), expected) << show(text);

            const QByteArray utf8 = text.toUtf8();
            // The reader works on a view, so utf8 has to outlive it.
            CSV::RowReader<char> reader(std::string_view(utf8.constData(), size_t(utf8.size())));
            qsizetype rows = 0;
            while (reader.next()) {
                // Guards expected.at(rows) below if the reader finds too many rows; too few are
                // caught after the loop.
                ASSERT_LT(rows, expected.size()) << show(text);
                QStringList row;
                for (auto field : reader.fields())
                    row.append(CSV::toQString(field));
                ASSERT_EQ(row, expected.at(rows)) << show(text) << " row " << rows;
                // A reader started at a row's beginning must give that same row without having
                // seen what comes before. Reading in pieces rests on this.
                CSV::RowReader<char> again(std::string_view(utf8.constData(), size_t(utf8.size())), reader.rowStart());
                ASSERT_TRUE(again.next());
                ASSERT_EQ(again.fields(), reader.fields()) << show(text) << " row " << rows;
                ++rows;
            }
            ASSERT_EQ(rows, expected.size()) << show(text);
            // Each quote turns the quoted state over, and a doubled one turns it twice and so
            // leaves it as it was. The text therefore ends inside quotes just when their number is
            // odd: a" does, and "" doesn't.
            ASSERT_EQ(reader.endedInQuotes(), text.count(u'"') % 2 == 1) << show(text);
        }
    }
}

// The text entry points take UTF-16 that no file gives: lone surrogates, NUL.
TEST(CsvReadingAgreement, TextBeyondWhatFilesHold)
{
    // The lone halves stand at the end of a cell, at its start and as a whole cell. The literal's
    // length is taken from its array, so the text goes on after the NUL.
    const QString base = u"Date,Description,Amount,Balance,Transaction Type\n"
                         "3/1/2024,Coffee\xD800,-1.00,9.00,debit\n"
                         "3/2/2024,\xDC00Tea,\"2.00\",11.00,\xDFFF\n"
                         "3/3/2024,Nul\0here,-1.00,10.00,\n"_qs;
    EXPECT_TRUE(Agreement::checkText(base));
    // Adds a quote that never closes with half a surrogate pair as the very last unit, where
    // looking for the other half would run past the end.
    EXPECT_TRUE(Agreement::checkText(base + u"\"\xD83D"_qs));
}

TEST(CsvReadingAgreement, CellReadersAgree)
{
    // Dates and amounts as both bank export readers take them.
    Generator generate(7);
    for (int k = 0; k < 20'000; ++k) {
        // From 1990 into 2099, so that two-digit years come up from both centuries.
        const QDate day = QDate(1990, 1, 1).addDays(generate.below(40'000));
        const QString date = generate.padded(generate.date(day)).trimmed();
        ASSERT_EQ(BankCSVParser::parseDate(date), reference::bank::parseDate(date)) << show(date);
        // From -10,000.00 to 9,999.99. Both readers of money get the text, as bank exports and
        // Venmo each have their own.
        const QString amount = generate.money(generate.below(2'000'000) - 1'000'000).trimmed();
        ASSERT_EQ(BankCSVParser::money(amount), reference::bank::money(amount)) << show(amount);
        ASSERT_EQ(VenmoParser::money(amount), reference::venmo::money(amount)) << show(amount);
    }
}

// The short ways of the cell operations beside what QString does, at the edges of a cell,
// for every BMP character and a few beyond.
TEST(CsvReadingAgreement, CellOperationsMatchQString)
{
    // The ASSERTs return from this lambda only, so the loop that calls it has to ask for a failure
    // itself.
    auto check = [](const QString &text) {
        // The same text in both encodings, since the operations exist for bytes and for UTF-16
        // units. Both views point into data owned here, which lives until the end of the call.
        const QByteArray utf8 = text.toUtf8();
        const std::string_view bytes(utf8.constData(), size_t(utf8.size()));
        const std::u16string_view units(QStringView(text).utf16(), size_t(text.size()));
        const QString trimmed = text.trimmed();
        ASSERT_EQ(CSV::toQString(CSV::trimmed(bytes)), trimmed) << show(text);
        ASSERT_EQ(CSV::toQString(CSV::trimmed(units)), trimmed) << show(text);
        // Lowering can change the length: U+0130 becomes an i and a combining dot, so the result
        // can't be written over the input unit by unit.
        ASSERT_EQ(CSV::Lowered(bytes).view(), text.toLower()) << show(text);
        ASSERT_EQ(CSV::Lowered(units).view(), text.toLower()) << show(text);
        // The prefix "k" is also matched by U+212A, one letter of ASCII against three bytes of
        // UTF-8, so the lengths in bytes say nothing about a match.
        for (QLatin1StringView prefix : {QLatin1StringView("Home banking "), QLatin1StringView("k")}) {
            ASSERT_EQ(CSV::startsWithIgnoringCase(bytes, prefix), text.startsWith(prefix, Qt::CaseInsensitive)) << show(text);
            ASSERT_EQ(CSV::startsWithIgnoringCase(units, prefix), text.startsWith(prefix, Qt::CaseInsensitive)) << show(text);
        }
        // Two fixed texts that some inputs equal when case is ignored, such as k, U+00C9 and " S",
        // and the text's own upper and lower case. Whether these count as equal is left to
        // QString: the upper case of U+00DF is SS, which doesn't compare equal to it.
        for (const QString &other : {u"k\u00e9 S"_qs, u"K"_qs, text.toUpper(), text.toLower()}) {
            const QByteArray otherUtf8 = other.toUtf8();
            const bool equal = text.compare(other, Qt::CaseInsensitive) == 0;
            ASSERT_EQ(CSV::equalIgnoringCase(bytes, std::string_view(otherUtf8.constData(), size_t(otherUtf8.size()))), equal)
                << show(text) << " " << show(other);
            ASSERT_EQ(CSV::equalIgnoringCase(units, std::u16string_view(QStringView(other).utf16(), size_t(other.size()))), equal)
                << show(text) << " " << show(other);
        }
    };
    for (char32_t c = 1; c < 0x10000; ++c) {
        // A lone surrogate has no UTF-8 form, so the two encodings would no longer hold the same
        // text.
        if (QChar::isSurrogate(c))
            continue;
        const QString one = QString(QChar(c));
        // The character alone, at the start, at the end and in the middle, then in place of the
        // space and of the H in "Home banking x", where only some characters may still match the
        // prefix.
        for (const QString &text : {one, one + u"x "_qs, u" x"_qs + one, u"k"_qs + one + u" S"_qs,
                                    u"Home"_qs + one + u"banking x"_qs, one + u"ome banking x"_qs}) {
            check(text);
            // Stops at the first character that fails, as the same fault could otherwise be
            // reported for thousands more.
            if (HasFatalFailure())
                return;
        }
    }
    // These take two UTF-16 units and four bytes. U+10400 has a lower case, so changing case has
    // to work on the pair and not on each half.
    for (char32_t c : {U'\U0001F600', U'\U00010400', U'\U0010FFFD'}) {
        const QString one = QString::fromUcs4(&c, 1);
        check(one + u" "_qs + one);
    }
}

TEST(CsvReadingAgreement, Utf8CheckMatchesTheStrictDecoder)
{
    auto agree = [](const QByteArray &bytes) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(bytes);   // decodes only when made a QString
        // Agreement means that both accept or both refuse; most of the sequences tried here are
        // malformed.
        return isUtf8(std::string_view(bytes.constData(), size_t(bytes.size()))) == !decoder.hasError();
    };
    auto bytesOf = [](std::initializer_list<int> values) {
        QByteArray bytes;
        for (int value : values)
            bytes.append(char(value));
        return bytes;
    };
    // Every sequence of one or two bytes, every lead byte with every pair of following bytes
    // from a set that crosses each range boundary, and random text heavy in high bytes.
    for (int a = 0; a < 256; ++a) {
        ASSERT_TRUE(agree(bytesOf({a}))) << a;
        for (int b = 0; b < 256; ++b)
            ASSERT_TRUE(agree(bytesOf({a, b}))) << a << " " << b;
    }
    // The range of the second byte depends on the first: after E0 it starts at A0, after ED it
    // ends at 9F, after F0 it starts at 90 and after F4 it ends at 8F. The set has the values on
    // both sides of these borders, and ASCII bytes that break a sequence off.
    const unsigned char edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xE0, 0xED, 0xF4, 0xFF};
    for (int a = 0xC0; a < 256; ++a) {
        for (unsigned char b : edges) {
            for (unsigned char c : edges) {
                for (unsigned char d : edges) {
                    // Four bytes complete the longest sequence; with shorter ones, the rest must
                    // be judged as text of its own.
                    ASSERT_TRUE(agree(bytesOf({a, b, c, d}))) << a << " " << int(b) << " " << int(c) << " " << int(d);
                    // The same start after eight ASCII bytes and with the end of the text after
                    // three, so a check that passes over ASCII in blocks has to stop in time, and
                    // a four-byte sequence is cut short.
                    ASSERT_TRUE(agree(QByteArray("abcdefgh") + bytesOf({a, b, c}))) << a;
                }
            }
        }
    }
    // The raw output of this engine is fixed by the standard and no distribution is used, so these
    // texts are the same on every platform.
    std::mt19937 random(3);
    for (int k = 0; k < 20'000; ++k) {
        QByteArray bytes;
        // Lengths from 0 to 39, the empty text included. Two bytes in three are 80 or above, so
        // sequences start, break off and run into each other at all positions.
        for (int n = int(random() % 40); n > 0; --n)
            bytes.append(random() % 3 ? char(0x80 + random() % 128) : char(random() % 128));
        ASSERT_TRUE(agree(bytes)) << bytes.toHex().toStdString();
    }
}
