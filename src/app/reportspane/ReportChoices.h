#pragma once

#include "reports/ReportModel.h"

#include <QObject>

class QSettings;

namespace bw {

// The reports pane's kept choices: the report kind, the date grouping, the entry limit and the
// chart style, in the user defaults. QSettings tells nobody of a change, so every pane of every
// window reads and writes them through the one instance kept with the settings object, and a
// choice made in one window shows in all of them.
class ReportChoices final : public QObject
{
    Q_OBJECT

public:
    // The instance for these settings, made on first use and owned by them.
    static ReportChoices *of(QSettings &settings);

    // A stored text that names no case reads as the default (Summary, Month, Bar; 25 entries).
    ReportKind kind() const;
    PeriodGrouping grouping() const;
    ChartStyle style() const;
    // As stored, whatever integer it is; 0 or less for no limit.
    int topN() const;

    void setKind(ReportKind kind);
    void setGrouping(PeriodGrouping grouping);
    void setStyle(ChartStyle style);
    void setTopN(int topN);

Q_SIGNALS:
    void changed();

private:
    explicit ReportChoices(QSettings &settings);
    void write(const QString &key, const QVariant &value);

    QSettings &m_settings;
};

} // namespace bw
