/*
 * Fills a dialog with one row per category, built from the report rows handed to the constructor
 * and the store's tax line mapping. Pickers and the confirm button write only to the store; its
 * stateChanged signal then schedules refresh(), as typing in the filter does. refresh() throws the
 * old rows away, asks items() for the current list, and has makeRow() build each row anew. The
 * report rows are kept as given, so counts and nets stay the same while the mapping changes.
 */
#include "ScheduleCMappingSheet.h"

#include "app/widgets/ElidedLabel.h"
#include "app/widgets/Style.h"
#include "app/widgets/WidgetHelpers.h"

#include "reports/TaxLine.h"
#include "store/Fmt.h"
#include "store/Store.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace bw {

ScheduleCMappingSheet::ScheduleCMappingSheet(Store *store, QList<Row> rows, QWidget *parent)
    : QDialog(parent), m_store(store), m_rows(std::move(rows))
{
    setObjectName(QStringLiteral("scheduleCMappingSheet"));
    setWindowTitle(QStringLiteral("Schedule C Lines"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(760, 620);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);

    auto *title = plainLabel(QStringLiteral("Schedule C Lines"), this);
    title->setFont(Style::titleFont(2, QFont::DemiBold));
    column->addWidget(title);

    auto *explanation = plainLabel(QStringLiteral("Choose where each category goes on Schedule C. Lines marked "
                                                  "“suggested” were guessed from the category's name; pick one to "
                                                  "confirm it. Each workspace keeps its own choices."),
                                   this);
    explanation->setWordWrap(true);
    explanation->setFont(Style::calloutFont());
    Style::makeSecondary(explanation);
    column->addWidget(explanation);

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("filter"));
    m_filter->setPlaceholderText(QStringLiteral("Filter categories"));
    m_filter->setFixedWidth(260);
    column->addWidget(m_filter);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("categoryList"));
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    column->addWidget(m_list, 1);

    auto *buttons = new QHBoxLayout;
    auto *confirm = new QPushButton(QStringLiteral("Confirm All Suggestions"), this);
    confirm->setObjectName(QStringLiteral("confirmAll"));
    // Push buttons in a dialog are auto-default unless told otherwise. With this off, Enter in the
    // filter field presses "Done" and does not confirm suggestions.
    confirm->setAutoDefault(false);
    confirm->setToolTip(QStringLiteral("Keep every suggested line as a choice, so later name-based guesses can't change it"));
    buttons->addWidget(confirm);
    buttons->addStretch(1);
    auto *done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("done"));
    done->setDefault(true);
    buttons->addWidget(done);
    column->addLayout(buttons);

    connect(m_filter, &QLineEdit::textChanged, this, [this] { m_refresh.schedule(); });
    connect(confirm, &QPushButton::clicked, this, &ScheduleCMappingSheet::confirmAllSuggestions);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    // The dialog's size is fixed, but the viewport still narrows when the vertical scroll bar
    // appears, so its resizes have to be watched.
    m_list->viewport()->installEventFilter(this);
    // A picker's own choice changes the store while the picker is still handling it: rebuild
    // the rows once control is back in the event loop.
    if (m_store)
        connect(m_store, &Store::stateChanged, this, [this] { m_refresh.schedule(); });
    // Runs last because it reads m_filter and m_list. It is called directly, so the list is
    // already filled when the constructor returns.
    refresh();
}

// Folds the rows into one item per category, then adds mapped names, filters and sorts. Rows A 10,
// B -50, A 5 give A with count 2 and net 15, and B with count 1 and net -50; B comes first because
// 50 is larger than 15.
QList<ScheduleCMappingSheet::Item> ScheduleCMappingSheet::items(const QList<Row> &rows,
                                                                const QMap<QString, QString> &mapping,
                                                                const QString &filter)
{
    QList<Item> items;
    // Holds positions in the list, not pointers, since appending may move the items. The positions
    // are valid only until the filter and the sort below, after which nothing looks them up.
    QHash<QString, qsizetype> index;
    const auto itemFor = [&](const QString &name) -> Item & {
        auto it = index.constFind(name);
        if (it == index.cend()) {
            it = index.insert(name, items.size());
            items.append(Item{name, 0, Decimal()});
        }
        // The reference lasts until the next append, so it must be used before itemFor() is called
        // again.
        return items[*it];
    };
    for (const Row &row : rows) {
        Item &item = itemFor(row.category);
        ++item.count;
        item.net += row.amount();
    }
    // A mapped category without rows enters with count 0 and net 0; one already listed is left as
    // it is.
    for (auto it = mapping.cbegin(); it != mapping.cend(); ++it)
        itemFor(it.key());
    if (!filter.isEmpty()) {
        items.removeIf([&](const Item &item) { return !item.name.contains(filter, Qt::CaseInsensitive); });
    }
    // Being stable, the sort leaves equal amounts in order of first appearance in the rows, then
    // in the mapping's key order.
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.net.abs() > b.net.abs(); });
    return items;
}

QList<ScheduleCMappingSheet::Item> ScheduleCMappingSheet::items() const
{
    // refresh() relies on this: once the store is gone there are no items, so makeRow(), which
    // uses m_store unchecked, is not reached.
    if (!m_store)
        return {};
    return items(m_rows, m_store->state().taxLines, m_filter->text());
}

// Works on the filtered items: with "tra" typed, an unmapped "Travel" is confirmed while "Meals"
// stays a suggestion.
void ScheduleCMappingSheet::confirmAllSuggestions()
{
    if (!m_store)
        return;
    // This refers to the store's own state, so all reading from it is finished before the store is
    // changed below.
    const QMap<QString, QString> &mapping = m_store->state().taxLines;
    QMap<QString, QString> suggested;
    for (const Item &item : items()) {
        if (!mapping.contains(item.name))
            suggested.insert(item.name, rawValue(suggestedTaxLine(item.name)));
    }
    // One press is one undo step: a single Undo puts the whole mapping back.
    m_store->setScheduleCLines(suggested);
}

void ScheduleCMappingSheet::refresh()
{
    // Read before clear(), which empties the list and with it the scroll position.
    const int scroll = m_list->verticalScrollBar()->value();
    m_list->clear();
    for (const Item &item : items()) {
        auto *entry = new QListWidgetItem(m_list);
        entry->setData(Qt::UserRole, item.name);
        QWidget *row = makeRow(item);
        entry->setSizeHint(row->sizeHint());
        // The list takes ownership of the row widget here and deletes it at the next clear().
        m_list->setItemWidget(entry, row);
    }
    fitRows();
    m_list->verticalScrollBar()->setValue(scroll);
}

void ScheduleCMappingSheet::fitRows()
{
    // A list item is as wide as its size hint: make every row span the list, so that the
    // pickers line up at its trailing edge.
    const int width = m_list->viewport()->width();
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *entry = m_list->item(i);
        // Only the width is replaced: a hint of 500 by 40 in a viewport 700 wide becomes 700 by
        // 40.
        entry->setSizeHint(QSize(width, entry->sizeHint().height()));
    }
}

bool ScheduleCMappingSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        fitRows();
    // The event is passed on, so the viewport still handles its own resize.
    return QDialog::eventFilter(watched, event);
}

// Needs a live store. The row is returned without a parent, and the caller must hand it to the
// list.
QWidget *ScheduleCMappingSheet::makeRow(const Item &item)
{
    const QMap<QString, QString> &mapping = m_store->state().taxLines;
    const bool mapped = mapping.contains(item.name);
    const TaxLine line = taxLineFor(item.name, mapping);

    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("categoryRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 2, 6, 2);

    auto *text = new QVBoxLayout;
    text->setSpacing(1);
    // A long name gives way at its end with "…", so the row keeps the list's width and its
    // picker stays clear of the scroll bar.
    auto *nameLabel = new ElidedLabel(item.name, Qt::ElideRight, row);
    nameLabel->setObjectName(QStringLiteral("name"));
    // With Ignored, the layout disregards the text's own width, so a long name cannot widen the
    // row.
    nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    text->addWidget(nameLabel);
    const QString money = Fmt::currency(item.net);
    // Falls back to the plain decimal when the currency formatter returns an empty text.
    auto *detail = plainLabel(QString::number(item.count) + QStringLiteral(" transactions · ")
                                  + (money.isEmpty() ? item.net.toString() : money),
                              row);
    detail->setObjectName(QStringLiteral("detail"));
    detail->setFont(Style::captionFont());
    Style::makeSecondary(detail);
    text->addWidget(detail);
    // The name column takes the room the mark and the picker leave (the flexible space).
    layout->addLayout(text, 1);

    if (!mapped) {
        auto *suggested = plainLabel(QStringLiteral("suggested"), row);
        suggested->setObjectName(QStringLiteral("suggested"));
        suggested->setFont(Style::captionFont());
        QPalette pal = suggested->palette();
        // Inside the list the label draws with the Text role.
        pal.setColor(QPalette::WindowText, QColor(230, 126, 0));
        pal.setColor(QPalette::Text, QColor(230, 126, 0));
        suggested->setPalette(pal);
        layout->addWidget(suggested);
    }

    auto *picker = new QComboBox(row);
    picker->setObjectName(QStringLiteral("linePicker"));
    picker->setFixedWidth(330);
    for (TaxLine each : allCases<TaxLine>()) {
        picker->addItem(label(each), rawValue(each));
        // Income lines, expense lines, and the buckets off the form.
        if (each == TaxLine::otherIncome || each == TaxLine::other)
            picker->insertSeparator(picker->count());
    }
    // Separators occupy indexes too, so the line is found by its stored raw value, not by its
    // place in the enum.
    picker->setCurrentIndex(picker->findData(rawValue(line)));
    // Copied because the handler outlives the item, which belongs to the loop in refresh().
    const QString name = item.name;
    // activated fires only on a user's pick, so setting the index above stores nothing. It also
    // fires when the line already shown is picked again, which is how a suggestion gets confirmed.
    connect(picker, &QComboBox::activated, this, [this, picker, name] {
        if (m_store)
            m_store->setScheduleCLine(picker->currentData().toString(), name);
    });
    layout->addWidget(picker);
    return row;
}

} // namespace bw
