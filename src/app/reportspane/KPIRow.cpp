#include "KPIRow.h"

#include "app/widgets/FlowLayout.h"
#include "app/widgets/Style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace bw {

KPIRow::KPIRow(QWidget *parent, bool compact) : QWidget(parent), m_compact(compact)
{
    // At the leading edge, aligned at their tops; figures that do not fit the width go on to
    // the next line whole, never cut.
    auto *row = new FlowLayout(this, compact ? 14 : 22, 8, Qt::AlignTop);
    row->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);   // tall enough for every line
    setAutoFillBackground(false);
}

void KPIRow::setKPIs(const QList<ReportKPI> &kpis)
{
    m_kpis = kpis;
    auto *row = static_cast<FlowLayout *>(layout());
    while (row->count() > 0) {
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
        row->insertWidget(at++, item);
        // Shown now rather than on the next turn of the event loop, so the row's size hint
        // counts it at once.
        item->show();
    }
}

} // namespace bw
