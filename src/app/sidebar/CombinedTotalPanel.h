#pragma once

#include "kit/Decimal.h"
#include "store/RowFigures.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace bw {

class ElidedLabel;
class Store;

// The ticked categories added up at the bottom of the sidebar: one line per category, the
// grand total, copying it, showing those categories, saving them as a group.
//
// The sidebar bounds its height: given less than it takes, the panel scrolls its header and
// category lines, keeping the total and the buttons in sight, rather than squeeze the category
// list above it. Given less width, its buttons take a second line rather than be cut.
class CombinedTotalPanel final : public QWidget
{
    Q_OBJECT

public:
    // How long "Copied!" stays after a copy.
    static constexpr int copiedNoteMs = 1500;

    struct Figures
    {
        struct Line
        {
            QString category;
            Decimal total;   // never negative
        };
        QList<Line> lines;   // ticked names in plain string order
        Decimal total;       // the sum of the lines' totals
        qsizetype count = 0; // rows of the ticked categories
    };
    // Each category counts as its absolute sum, so money in and money out both add up; a
    // ticked name without rows counts zero.
    static Figures figures(const QSet<QString> &ticked, const CategoryTotals &byCategory);

    CombinedTotalPanel(Store *store, QWidget *parent = nullptr);

    // Shows the figures for the store's ticked set over these rows.
    void setTotals(const CategoryTotals &byCategory);

    QPushButton *copyButton() const { return m_copy; }
    QPushButton *showButton() const { return m_show; }
    QPushButton *saveButton() const { return m_save; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The height the panel takes at a width with nothing scrolled, and with only the first line
    // of the scrolled part in sight.
    int naturalHeight(int width) const;
    int smallestHeight(int width) const;
    bool copied() const { return m_copied; }

Q_SIGNALS:
    // "Save as Group…": the sidebar asks for the group's name.
    void saveGroupRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void copyTotal();
    void setCopied(bool copied);

    Store *m_store;
    QScrollArea *m_scroll;
    QWidget *m_content;
    ElidedLabel *m_header;   // a long account name gives way rather than widen the sidebar
    QVBoxLayout *m_lines;
    QLabel *m_countLine;
    QLabel *m_totalLabel;
    QPushButton *m_copy;
    QPushButton *m_show;
    QPushButton *m_save;
    Figures m_figures;
    bool m_copied = false;
};

} // namespace bw
