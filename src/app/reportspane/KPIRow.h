#pragma once

#include "reports/ReportModel.h"

#include <QWidget>

namespace bw {

// A report's headline figures side by side, each a small title over its value: full size
// above the chart in the reports pane, compact on a printed page.
class KPIRow final : public QWidget
{
    Q_OBJECT

public:
    explicit KPIRow(QWidget *parent = nullptr, bool compact = false);

    void setKPIs(const QList<ReportKPI> &kpis);
    int count() const { return int(m_kpis.size()); }

private:
    bool m_compact;
    QList<ReportKPI> m_kpis;
};

} // namespace bw
