/*
 * Builds input rows for report tests and turns report results back into plain strings that an
 * assertion can compare. Rows come from makeRow, directly or through row and refund, and go into
 * engine; the test runs the engine it gets back and reads the output with texts, firstCells, kpi
 * and kpiTitles. GoogleTest finds the PrintTo overloads by argument-dependent lookup, so each must
 * stay in the namespace of the type it prints: global for the Qt types, bw for Decimal.
 */
#pragma once

#include "reports/ReportEngine.h"
#include "store/Row.h"
#include "store/WorkspaceRows.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace bw::test {

// A row as the store would hand it to a report: the merchant key is the merchant text, the
// account defaults to one MACU checking account.
struct RowFields
{
    QDate date = QDate(2024, 1, 15);
    QString amount = QStringLiteral("-10");
    QString category = QStringLiteral("Groceries");
    QString merchant = QStringLiteral("SHOP");
    QString account = QStringLiteral("Checking (0773)");
    QString type = QStringLiteral("Purchase");   // not a refund type
    std::optional<QString> institution{};
};

inline Row makeRow(const RowFields &f)
{
    // Shared by all callers in the test program, so rows with equal fields still get different
    // ids, while the number a row gets depends on how many were made before it.
    static int serial = 0;
    Transaction t;
    t.id = QStringLiteral("t%1").arg(++serial);
    t.date = f.date;
    // The text must parse as a decimal, because the parsed optional is dereferenced directly.
    t.amount = *Decimal::fromString(f.amount);
    t.account = f.account;
    t.type = f.type;
    t.merchant = f.merchant;
    t.institution = f.institution;
    return Row(t, f.category, f.merchant);
}

inline Row row(QDate date, const char *amount, const char *category,
               const char *merchant = "SHOP")
{
    return makeRow({.date = date,
                    .amount = QString::fromUtf8(amount),
                    .category = QString::fromUtf8(category),
                    .merchant = QString::fromUtf8(merchant)});
}

// A card refund: positive, and of a type that marks returned card spending.
inline Row refund(QDate date, const char *amount, const char *category)
{
    return makeRow({.date = date,
                    .amount = QString::fromUtf8(amount),
                    .category = QString::fromUtf8(category),
                    .type = QStringLiteral("Credit Voucher")});
}

inline ReportEngine engine(QList<Row> rows, ReportMeasure measure = ReportMeasure::spent,
                           PeriodGrouping grouping = PeriodGrouping::month, int topN = 0)
{
    ReportEngine e;
    e.rows = std::move(rows);
    e.isRefund = &bw::isSpendingRefund;   // the store's own rule
    e.measure = measure;
    e.grouping = grouping;
    e.topN = topN;
    return e;
}

inline QStringList texts(const ReportLine &line)
{
    QStringList out;
    for (const ReportCell &c : line.cells)
        out.append(c.text);
    return out;
}

inline QStringList firstCells(const ReportTable &table)
{
    // A line without cells still adds an empty string, so indexes here match those in table.lines.
    QStringList out;
    for (const ReportLine &l : table.lines)
        out.append(l.cells.isEmpty() ? QString() : l.cells.first().text);
    return out;
}

inline QString kpi(const ReportOutput &out, const QString &title)
{
    for (const ReportKPI &k : out.kpis) {
        if (k.title == title)
            return k.value;
    }
    // A marker instead of an empty string lets a failed comparison tell a missing KPI from a blank
    // one.
    return QStringLiteral("<absent>");
}

inline QStringList kpiTitles(const ReportOutput &out)
{
    QStringList titles;
    for (const ReportKPI &k : out.kpis)
        titles.append(k.title);
    return titles;
}

inline Decimal dec(const char *text)
{
    return *Decimal::fromString(QString::fromUtf8(text));
}

} // namespace bw::test

namespace bw {
inline void PrintTo(const Decimal &d, std::ostream *os)
{
    *os << d.toString().toStdString();
}
} // namespace bw
