/*
 * Lays out a row of key figures, each a small title over a larger value, packed to the left by a
 * stretch that stays last in the layout. The constructor sets up the empty row once; setKPIs can
 * then be called again and again, and replaces the figures each time.
 */
#include "KPIRow.h"

#include "Style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace bw {

// The stretch is the row's first item, and setKPIs relies on finding it there. The compact flag is
// kept because the fonts are chosen later, for each set of figures.
KPIRow::KPIRow(QWidget *parent, bool compact) : QWidget(parent), m_compact(compact)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(compact ? 14 : 22);
    row->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAutoFillBackground(false);
}

void KPIRow::setKPIs(const QList<ReportKPI> &kpis)
{
    m_kpis = kpis;
    auto *row = static_cast<QHBoxLayout *>(layout());
    // Stops at one item so that the stretch survives: with three figures the count is 4, and three
    // removals from the front leave 1.
    while (row->count() > 1) {
        QLayoutItem *item = row->takeAt(0);
        delete item->widget();
        delete item;
    }

    QFont titleFont = Style::captionFont();
    QFont valueFont = Style::titleFont(3, QFont::DemiBold);
    if (m_compact) {
        titleFont.setPointSizeF(8);
        valueFont.setPointSizeF(11);
    }

    int at = 0;
    for (const ReportKPI &kpi : kpis) {
        auto *item = new QWidget(this);
        auto *stack = new QVBoxLayout(item);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        auto *title = new QLabel(kpi.title, item);
        title->setObjectName(QStringLiteral("kpiTitle"));
        title->setTextFormat(Qt::PlainText);
        title->setFont(titleFont);
        Style::makeSecondary(title);
        auto *value = new QLabel(kpi.value, item);
        value->setObjectName(QStringLiteral("kpiValue"));
        value->setTextFormat(Qt::PlainText);
        value->setFont(valueFont);
        stack->addWidget(title);
        stack->addWidget(value);
        row->insertWidget(at++, item, 0, Qt::AlignTop);
        // Shown now rather than on the next turn of the event loop, so the row's size hint
        // counts it at once.
        item->show();
    }
}

} // namespace bw
