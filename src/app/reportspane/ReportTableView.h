#pragma once

#include "reports/ReportModel.h"

#include <QAbstractTableModel>
#include <QTableView>

class QMenu;

namespace bw {

// A report's table as a Qt model: one row per line, the line's style deciding font, colour,
// height and shading, missing cells shown empty.
class ReportTableModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    void setTable(ReportTable table);
    const ReportTable &table() const { return m_table; }
    const ReportLine &line(int row) const { return m_table.lines.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The cell counts as negative money or count: a number column, a cell there, its number
    // below zero.
    static bool isNegative(const ReportTable &table, const ReportLine &line, int column);

private:
    ReportTable m_table;
};

// The scrolling report table under the chart. Double-clicking a line, or "Show These
// Transactions" in its menu, asks for the line's transactions; "Copy Row" puts all of the
// line's cell texts, tab-separated, on the clipboard.
class ReportTableView final : public QTableView
{
    Q_OBJECT

public:
    explicit ReportTableView(QWidget *parent = nullptr);

    void setTable(ReportTable table);
    ReportTableModel *reportModel() const { return m_model; }

    // The line's cell texts joined by tabs, every cell included, also those beyond the columns.
    static QString rowText(const ReportLine &line);
    static void copyRow(const ReportLine &line);
    // The context menu of the line at a row, as it is shown.
    QMenu *menuForRow(int row, QWidget *parent);

Q_SIGNALS:
    // Every double-clicked line, and a line whose menu item asked for it; the pane decides
    // whether there is anything to show.
    void lineActivated(const bw::ReportLine &line);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    ReportTableModel *m_model;
};

} // namespace bw
