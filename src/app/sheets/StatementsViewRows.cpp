// What the statements sheet shows of each file, computed afresh from the saved state.

#include "StatementsView.h"

#include "store/Fmt.h"

#include "kit/NameOrder.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace bw {

// The order of the tests is the precedence: no record at all, then warnings, then a note. A record
// with both warnings and a note is therefore Problems, and CheckedOut means a record with neither.
StatementsView::FileRow::Status StatementsView::FileRow::status() const
{
    if (!info)
        return Status::NotChecked;
    if (!info->warnings.isEmpty())
        return Status::Problems;
    if (info->note)
        return Status::NotReadableAgain;
    return Status::CheckedOut;
}

// Works in three steps: gathers count, bank and earliest date by source in one pass over the
// transactions, makes a row with a sort key for every stored source, then sorts and drops the
// keys.
QList<StatementsView::FileRow> StatementsView::files(const SavedState &state,
                                                     const std::function<bool(const QString &)> &exists)
{
    struct Seen
    {
        int count = 0;
        QString bank;
        QDate earliest;
    };
    QHash<QString, Seen> bySource;
    for (const Transaction &t : state.transactions) {
        // The first transaction of a source creates its entry, with a count of 0 and an invalid
        // date.
        Seen &seen = bySource[t.sourceFile];
        ++seen.count;
        // Overwritten each time, so the last transaction in stored order decides, even if its bank
        // is empty.
        seen.bank = t.bank();
        // The first valid date is taken as it is and later ones only when they are earlier: March
        // 5, February 2, April 1 leaves February 2. Invalid dates count as transactions but never
        // as the earliest.
        if (t.date.isValid() && (!seen.earliest.isValid() || t.date < seen.earliest))
            seen.earliest = t.date;
    }

    struct Keyed
    {
        FileRow row;
        qint64 dateKey;
    };
    QList<Keyed> keyed;
    keyed.reserve(state.sources.size());
    // The sources decide which rows exist. One without transactions still gets a row, with count 0
    // and no bank, and transactions whose source isn't stored get none.
    for (auto it = state.sources.cbegin(); it != state.sources.cend(); ++it) {
        const Seen seen = bySource.value(it.key());
        FileRow row;
        row.name = it.key();
        row.path = it.value();
        row.bank = seen.bank;
        if (const auto info = state.sourceInfo.constFind(it.key()); info != state.sourceInfo.cend())
            row.info = *info;
        row.count = seen.count;
        // Without a given function an empty path counts as missing and the disk isn't asked; a
        // given function is called with every path, empty ones too.
        row.exists = exists ? exists(row.path) : (!row.path.isEmpty() && QFileInfo::exists(row.path));

        // The statement's own period start, else its earliest transaction, else the distant past.
        qint64 key = std::numeric_limits<qint64>::min();
        // Dates are compared as Julian day numbers, 2460375 for March 5, 2024, for example. The
        // smallest qint64 lies before any of them, so files without a date come first within their
        // bank.
        if (row.info && row.info->periodStart && row.info->periodStart->isValid())
            key = row.info->periodStart->toJulianDay();
        else if (seen.earliest.isValid())
            key = seen.earliest.toJulianDay();
        keyed.append({std::move(row), key});
    }

    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.row.bank != b.row.bank)
            return NameOrder::lessThan(a.row.bank, b.row.bank);
        if (a.dateKey == b.dateKey)
            return a.row.name < b.row.name;   // plain text order: capitals first
        return a.dateKey < b.dateKey;
    });

    QList<FileRow> rows;
    rows.reserve(keyed.size());
    for (Keyed &k : keyed)
        rows.append(std::move(k.row));
    return rows;
}

// The checked-out files are what remains of `files`, so no file may be counted in both `problems`
// and `unchecked`. Counts of zero are left out, except that the months always get a word: (1, 0,
// 0, 0) gives "1 file · 1 checked out · no missing months".
QString StatementsView::summary(int files, int problems, int unchecked, int gaps)
{
    QStringList parts;
    parts << QString::number(files) + (files == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
    const int ok = files - problems - unchecked;
    if (ok > 0)
        parts << QString::number(ok) + QStringLiteral(" checked out");
    if (problems > 0)
        parts << QString::number(problems) + QStringLiteral(" with problems");
    if (unchecked > 0)
        parts << QString::number(unchecked) + QStringLiteral(" not checked");
    if (gaps != 0)
        parts << QString::number(gaps) + (gaps == 1 ? QStringLiteral(" missing month") : QStringLiteral(" missing months"));
    else
        parts << QStringLiteral("no missing months");
    return parts.join(QStringLiteral(" · "));
}

QString StatementsView::details(const FileRow &row)
{
    // The bank goes in even when it is empty; the removal before the join takes out empty parts,
    // so no separator is left dangling.
    QStringList parts{row.bank};
    if (row.info) {
        const SourceInfo &info = *row.info;
        // A period with only one end known is left out altogether.
        if (info.periodStart && info.periodEnd)
            parts << Fmt::date(*info.periodStart) + QStringLiteral(" – ") + Fmt::date(*info.periodEnd);
        if (!info.accounts.isEmpty())
            parts << info.accounts.join(QStringLiteral(", "));
        // A record without a valid moment says nothing about when, rather than "checked " alone.
        if (info.checkedAt.isValid())
            parts << QStringLiteral("checked ") + localAbbreviatedDate(info.checkedAt);
    }
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

QString StatementsView::localAbbreviatedDate(const QDateTime &instant)
{
    if (!instant.isValid())
        return {};
    const QLocale locale;
    // Qt has no medium date style: the locale's long style without the weekday and with the
    // month's short name is that style ("dddd, MMMM d, yyyy" gives "MMM d, yyyy").
    static const QRegularExpression weekday(QStringLiteral("dddd[,\\s]*|[,\\s]*dddd"));
    // For example "dddd, d 'de' MMMM 'de' yyyy" is cut at its quotes: "dddd, d " becomes "d ",
    // each "de" is copied, " MMMM " becomes " MMM ", and the result is "d 'de' MMM 'de' yyyy".
    QString format = locale.dateFormat(QLocale::LongFormat);
    QString shortened;
    bool quoted = false;
    qsizetype runStart = 0;
    // Only the unquoted runs are patterns; quoted literals stay as they are.
    for (qsizetype i = 0; i <= format.size(); ++i) {
        // The loop runs one step past the end, so that the last run is written out too. Quotes are
        // put back as they were found, which also preserves a doubled quote: it passes as an empty
        // run between two quotes.
        if (i == format.size() || format.at(i) == u'\'') {
            QString run = format.mid(runStart, i - runStart);
            if (!quoted) {
                run.remove(weekday);
                run.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
            }
            shortened += run;
            if (i < format.size())
                shortened += u'\'';
            quoted = !quoted;
            runStart = i + 1;
        }
    }
    // Converted to local time before the day is taken: 23:30 UTC on March 5 is already March 6 one
    // hour further east. Trimming removes a space that the weekday may have left at either end.
    return locale.toString(instant.toLocalTime().date(), shortened.trimmed());
}

QString StatementsView::statusToolTip(FileRow::Status status)
{
    switch (status) {
    case FileRow::Status::NotChecked:
        return QStringLiteral("Imported before checks were kept — Re-read All to check it");
    case FileRow::Status::Problems:
        return QStringLiteral("Didn't fully check out");
    case FileRow::Status::NotReadableAgain:
        return QStringLiteral("Can't be read again");
    case FileRow::Status::CheckedOut:
        return QStringLiteral("Balances check out");
    }
    return {};
}

// Counts by account: a month missing from two accounts counts twice.
int StatementsView::gaps(const QList<AccountCoverage> &coverage)
{
    int total = 0;
    for (const AccountCoverage &account : coverage)
        total += int(account.missing().size());
    return total;
}

} // namespace bw
