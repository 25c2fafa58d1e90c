/*
 * Shows a report as a flat, read-only table that the model, delegate and view format together. The
 * view's setTable hands the report to the model, which resets itself and then answers font,
 * colour, shading and text from each line's style and cells. The delegate paints those answers
 * with side padding and reads the style again for the total line's divider. Double-clicks and the
 * context menu turn a row back into its report line, which goes out as lineActivated or as text on
 * the clipboard.
 */
#include "ReportTableView.h"

#include "app/widgets/Style.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace bw {

namespace {

// Used twice, and both uses must agree: the delegate insets the text by it on each side, and
// setTable widens each column by twice as much.
constexpr int cellPadding = 8;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The window colour's lightness picks the shade: a window of RGB 30, 30, 30 has a lightness of
// about 0.12, so it counts as dark and gets the paler red.
QColor red(const QPalette &palette)
{
    const bool dark = palette.color(QPalette::Window).lightnessF() < 0.5;
    return dark ? QColor(255, 105, 97) : QColor(215, 0, 21);
}

// Draws each cell with its side padding, and the divider along the top of total lines.
class LineDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem padded = option;
        // Only the text is inset: a cell 100 pixels wide leaves 84 for it. The shading and the
        // divider use the full option.rect, so they run unbroken from one column to the next.
        padded.rect = option.rect.adjusted(cellPadding, 0, -cellPadding, 0);
        // The background reaches across the padding.
        const QVariant background = index.data(Qt::BackgroundRole);
        if (background.canConvert<QBrush>())
            painter->fillRect(option.rect, background.value<QBrush>());
        QStyledItemDelegate::paint(painter, padded, index);
        // The cast is unchecked, so this delegate works only on a view whose model is a
        // ReportTableModel itself; a sorting or filtering proxy in between would break it.
        const auto *model = static_cast<const ReportTableModel *>(index.model());
        if (model->line(index.row()).style == ReportLine::Style::total) {
            painter->save();
            painter->setPen(withAlpha(option.palette.color(QPalette::WindowText), 0.25));
            painter->drawLine(option.rect.topLeft(), option.rect.topRight());
            painter->restore();
        }
    }

    // The base paint() calls this to fill in its option. With the brush left in place, the
    // translucent shading would be painted a second time inside the padding and come out darker
    // there than at the cell's edges.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The row's background is painted across the padding already.
        option->backgroundBrush = Qt::NoBrush;
    }
};

} // namespace

// ---- model ------------------------------------------------------------------------------------

void ReportTableModel::setTable(ReportTable table)
{
    // The reset makes attached views drop what they hold about the old rows, including the header
    // section sizes, so widths and heights have to be set after this call.
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

int ReportTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : int(m_table.lines.size());
}

int ReportTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_table.columns.size());
}

bool ReportTableModel::isNegative(const ReportTable &table, const ReportLine &line, int column)
{
    if (column < 0 || column >= table.columns.size() || !table.columns.at(column).numeric)
        return false;
    if (column >= line.cells.size())
        return false;
    // A cell without a number, such as a text or a blank, is not negative, and neither is zero.
    const std::optional<Decimal> &number = line.cells.at(column).number;
    return number && *number < Decimal();
}

QVariant ReportTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_table.lines.size() || index.column() >= m_table.columns.size())
        return {};
    const ReportLine &line = m_table.lines.at(index.row());
    const ReportColumn &column = m_table.columns.at(index.column());
    const QPalette palette = QApplication::palette();
    switch (role) {
    case Qt::DisplayRole:
        return index.column() < line.cells.size() ? line.cells.at(index.column()).text : QString();
    case Qt::TextAlignmentRole:
        return int((column.numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // Tested before the line's style, so a negative figure in a detail line is red while its
        // other cells stay secondary. It colours the one cell, not the row.
        if (isNegative(m_table, line, index.column()))
            return QBrush(red(palette));
        if (line.style == ReportLine::Style::detail)
            return QBrush(Style::secondaryColor(palette));
        return QBrush(palette.color(QPalette::WindowText));
    case Qt::FontRole: {
        QFont font = QApplication::font();
        if (line.style == ReportLine::Style::section || line.style == ReportLine::Style::total)
            font.setBold(true);
        return font;
    }
    case Qt::BackgroundRole: {
        const QColor primary = palette.color(QPalette::WindowText);
        // Total lines come before the striping, so a total on an odd row gets the 0.08 shade and
        // not the 0.035 one. Rows count from 0, so the second, fourth and sixth lines are striped.
        if (line.style == ReportLine::Style::total)
            return QBrush(withAlpha(primary, 0.08));
        if (index.row() % 2 == 1)
            return QBrush(withAlpha(primary, 0.035));
        return {};
    }
    case Qt::ToolTipRole:
        if (line.drill)
            return QStringLiteral("Double-click to see these transactions");
        return {};
    default:
        return {};
    }
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_table.columns.size())
        return {};
    const ReportColumn &column = m_table.columns.at(section);
    switch (role) {
    case Qt::DisplayRole:
        return column.title;
    case Qt::TextAlignmentRole:
        return int((column.numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::FontRole: {
        QFont font = Style::captionFont();
        font.setWeight(QFont::DemiBold);
        return font;
    }
    case Qt::ForegroundRole:
        return QBrush(Style::secondaryColor(QApplication::palette()));
    default:
        return {};
    }
}

// ---- view -------------------------------------------------------------------------------------

ReportTableView::ReportTableView(QWidget *parent) : QTableView(parent), m_model(new ReportTableModel(this))
{
    setModel(m_model);
    setItemDelegate(new LineDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Columns can't be dragged; their widths come from the report in setTable.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A little room under the last line.
    setViewportMargins(0, 0, 0, 0);

    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT lineActivated(m_model->line(index.row()));
    });
}

void ReportTableView::setTable(ReportTable table)
{
    // Normal and detail lines take the default height; only section and total lines, a few per
    // report, are sized one by one: sizing each of 100,000 lines costs more than the report.
    const int body = fontMetrics().height();
    QFont bold = font();
    bold.setBold(true);
    const int boldBody = QFontMetrics(bold).height();
    const auto heightOf = [&](ReportLine::Style style) {
        const bool strong = style == ReportLine::Style::section || style == ReportLine::Style::total;
        const int padding = style == ReportLine::Style::section ? 8 : 4;
        return (strong ? boldBody : body) + 2 * padding;
    };
    const int normal = heightOf(ReportLine::Style::normal);
    // Lowered where needed, never raised, so that the header's own minimum can't hold rows above
    // the normal height.
    verticalHeader()->setMinimumSectionSize(std::min(verticalHeader()->minimumSectionSize(), normal));
    verticalHeader()->setDefaultSectionSize(normal);
    // The argument is moved from here on, so the sizing below reads the model's copy.
    m_model->setTable(std::move(table));
    const ReportTable &shown = m_model->table();
    for (int c = 0; c < shown.columns.size(); ++c)
        setColumnWidth(c, int(std::lround(shown.columns.at(c).width)) + 2 * cellPadding);
    for (int r = 0; r < shown.lines.size(); ++r) {
        const int height = heightOf(shown.lines.styleAt(r));
        // Skipped where the height matches the default, as for total lines when the bold font is
        // no taller than the body font.
        if (height != normal)
            setRowHeight(r, height);
    }
}

QString ReportTableView::rowText(const ReportLine &line)
{
    // Empty cells keep their tab, so the texts A, blank and 5 give A, two tabs, 5, and later
    // values stay in their column when pasted.
    QStringList texts;
    texts.reserve(line.cells.size());
    for (const ReportCell &cell : line.cells)
        texts << cell.text;
    return texts.join(u'\t');
}

void ReportTableView::copyRow(const ReportLine &line)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(rowText(line));
}

QMenu *ReportTableView::menuForRow(int row, QWidget *parent)
{
    // rowAt gives -1 below the last line, which ends here with no menu; callers must expect null.
    if (row < 0 || row >= m_model->rowCount())
        return nullptr;
    // A copy, since the menu's actions run later and the model's table may have been replaced by
    // then.
    const ReportLine line = m_model->line(row);
    auto *menu = new QMenu(parent);
    if (line.drill) {
        QAction *show = menu->addAction(QStringLiteral("Show These Transactions"));
        show->setObjectName(QStringLiteral("showTransactions"));
        connect(show, &QAction::triggered, this, [this, line] { Q_EMIT lineActivated(line); });
    }
    QAction *copy = menu->addAction(QStringLiteral("Copy Row"));
    copy->setObjectName(QStringLiteral("copyRow"));
    connect(copy, &QAction::triggered, this, [line] { copyRow(line); });
    return menu;
}

void ReportTableView::contextMenuEvent(QContextMenuEvent *event)
{
    const int row = rowAt(event->pos().y());
    QMenu *menu = menuForRow(row, this);
    if (!menu)
        return;
    // popup() returns at once, so the menu must delete itself on closing; otherwise each
    // right-click would leave one more child on the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace bw
