#pragma once

#include "reports/ReportModel.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace bw {

class SegmentedPicker;
class Store;

// The top of the reports pane's report column: the report's title, description and scope line,
// its action buttons (disabled while the report covers no rows), the controls that shape it and
// its note. It keeps nothing: the pane hands it what to show after every computation, and each
// control reports the user's choice for the pane to keep.
class ReportHeader final : public QWidget
{
    Q_OBJECT

public:
    explicit ReportHeader(Store *store, QWidget *parent = nullptr);

    struct Choices
    {
        ReportKind kind = ReportKind::summary;
        PeriodGrouping grouping = PeriodGrouping::month;
        int topN = 25;
        ChartStyle style = ChartStyle::bar;
        ReportMeasure measure = ReportMeasure::spent;
    };
    void showReport(const ReportOutput &output, int count, const Choices &choices);

    // "Shown transactions · All Accounts · All Dates · 1,234 transactions": which rows the
    // report covers.
    static QString scopeText(const Store &store, int count);

    // Which kinds show which controls.
    static bool showsMeasure(ReportKind kind);
    static bool showsGrouping(ReportKind kind);
    static bool showsTopN(ReportKind kind);
    // 10, 25, 50, 100 and 0 for "All".
    static const QList<int> &topNChoices();

    QLabel *titleLabel() const { return m_title; }
    QLabel *scopeLabel() const { return m_scope; }
    QLabel *noteLabel() const { return m_note; }
    QWidget *buttons() const { return m_buttons; }
    QPushButton *mapButton() const { return m_map; }
    QPushButton *exportButton() const { return m_export; }
    QPushButton *pdfButton() const { return m_pdf; }
    QPushButton *printButton() const { return m_print; }
    QComboBox *sourcePicker() const { return m_source; }
    SegmentedPicker *measurePicker() const { return m_measure; }
    SegmentedPicker *groupingPicker() const { return m_grouping; }
    QComboBox *topNPicker() const { return m_topN; }
    SegmentedPicker *stylePicker() const { return m_style; }
    // The styles the chart picker offers now, in its order.
    const QList<ChartStyle> &offeredStyles() const { return m_styles; }

Q_SIGNALS:
    void measureChosen(bw::ReportMeasure measure);
    void groupingChosen(bw::PeriodGrouping grouping);
    void topNChosen(int topN);
    void styleChosen(bw::ChartStyle style);
    void mapCategoriesClicked();
    void exportCSVClicked();
    void exportPDFClicked();
    void printClicked();

private:
    QWidget *labelled(const QString &label, QWidget *picker);
    void rebuildStylePicker(const QList<ChartStyle> &styles);

    Store *m_store;
    QLabel *m_title;
    QLabel *m_blurb;
    QLabel *m_scope;
    QWidget *m_buttons;
    QPushButton *m_map;
    QPushButton *m_export;
    QPushButton *m_pdf;
    QPushButton *m_print;
    QComboBox *m_source;
    SegmentedPicker *m_measure;
    QWidget *m_measureBox;
    SegmentedPicker *m_grouping;
    QWidget *m_groupingBox;
    QComboBox *m_topN;
    QWidget *m_topNBox;
    SegmentedPicker *m_style = nullptr;
    QWidget *m_styleHolder;
    QList<ChartStyle> m_styles;
    QWidget *m_noteRow;
    QLabel *m_note;
};

} // namespace bw
