#pragma once

#include "store/AccountCoverage.h"

#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace bw {

// The statements sheet's "Months Covered" section: one row per account with a block of twelve
// month cells for every year that any account's statements reach, so that the years line up
// in columns from row to row. It draws the store's coverage as given and computes nothing about
// coverage itself.
class MonthsCoveredGrid final : public QWidget
{
    Q_OBJECT

public:
    explicit MonthsCoveredGrid(QWidget *parent = nullptr);

    // Shows the accounts given, in their order; hidden altogether when there are none.
    void setCoverage(const QList<AccountCoverage> &coverage);
    const QList<AccountCoverage> &coverage() const { return m_coverage; }

    // The first and the last year of every account's months, both included; nothing for no
    // accounts.
    struct YearRange
    {
        int first = 0;
        int last = -1;
        bool operator==(const YearRange &other) const = default;
    };
    static YearRange yearRange(const QList<AccountCoverage> &coverage);
    // The institution, with " · missing " and every missing month when there are any.
    static QString secondLine(const AccountCoverage &account);
    // What a month's state means for the account.
    static QString stateText(AccountCoverage::Month state, const QString &bank);
    // A month cell's tooltip: "Mar 2024: statement on file".
    static QString cellToolTip(const AccountCoverage &account, int monthIndex);
    static QColor stateColor(AccountCoverage::Month state, const QPalette &palette);
    static QColor red(const QPalette &palette);

    // ---- for tests -----------------------------------------------------------------------------
    // The account rows' widgets, in order (objectName "coverageRow").
    QList<QWidget *> rowWidgets() const;
    QString legendText() const;

private:
    QList<AccountCoverage> m_coverage;
    QWidget *m_rows = nullptr;
    QWidget *m_legend = nullptr;
};

// The month cells of one account: a block per year of the range, each the year and twelve
// cells, January to December. One widget draws them all and answers the tooltip of the cell
// under the pointer.
class MonthCells final : public QWidget
{
    Q_OBJECT

public:
    MonthCells(AccountCoverage account, MonthsCoveredGrid::YearRange years, QWidget *parent = nullptr);

    // Where the cell of a month index is drawn; empty outside the year range.
    QRect cellRect(int monthIndex) const;
    // The month index of the cell at a point, or nothing.
    std::optional<int> monthAt(const QPoint &point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    int yearBlockWidth() const;
    int cellTop() const;

    AccountCoverage m_account;
    MonthsCoveredGrid::YearRange m_years;
};

} // namespace bw
