/*
 * Builds three pages once, in the constructor, and afterwards only changes their texts and which
 * of them is shown. Signals of the selection and the store schedule m_refresh, which runs
 * refreshNow. That reads the selected rows afresh from the store, picks the page by how many rows
 * it finds, and fills the labels before showPage brings the page up. The statement path is kept
 * beside the labels for the button that opens the file.
 */
#include "TransactionInspector.h"

#include "TableStyle.h"
#include "TransactionSelection.h"
#include "app/sheets/StatementFile.h"
#include "app/widgets/PlainText.h"
#include "app/widgets/WidgetHelpers.h"

#include "store/Fmt.h"
#include "store/Store.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace bw {

namespace {

void makeSecondary(QLabel *label)
{
    QPalette palette = label->palette();
    // QLabel draws its text in the WindowText role; the other roles stay as they were.
    palette.setColor(QPalette::WindowText, TableStyle::secondary(palette));
    label->setPalette(palette);
}

// A page whose items stand at the top, leading edge, across the column's width.
QVBoxLayout *pageLayout(QWidget *page, int spacing)
{
    auto *layout = new QVBoxLayout(page);
    // The style's left margin serves for all four sides, so the pages are inset evenly.
    const int margin = page->style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignTop);
    return layout;
}

} // namespace

TransactionInspector::TransactionInspector(Store *store, TransactionSelection *selection, QWidget *parent)
    : QScrollArea(parent), m_store(store), m_selection(selection)
{
    setObjectName(QStringLiteral("inspector"));
    // The pages follow the width of the viewport, which gives the word-wrapped labels a width to
    // wrap at. As there is no horizontal scroll bar, a long text has to wrap to be readable in
    // full.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // The pages are added in the order hint, one, several; their indexes 0, 1 and 2 are the
    // numbers that showPage, page() and refreshNow use, so a new page must not shift them.
    m_pages = new QStackedWidget;

    // Nothing selected.
    auto *hintPage = new QWidget;
    auto *hintLayout = pageLayout(hintPage, 0);
    auto *hint = plainLabel({}, hintPage, QStringLiteral("hint"));
    hint->setText(QStringLiteral("Select a transaction to see its details."));
    hint->setWordWrap(true);
    makeSecondary(hint);
    hintLayout->addWidget(hint);
    m_pages->addWidget(hintPage);

    // One transaction.
    auto *one = new QWidget;
    auto *oneLayout = pageLayout(one, 12);
    m_amount = plainLabel({}, TableStyle::largeTitleFont(), one, QStringLiteral("amount"));
    m_merchant = plainLabel({}, TableStyle::headlineFont(), one, QStringLiteral("merchant"));
    m_merchant->setWordWrap(true);
    m_merchant->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    oneLayout->addWidget(m_amount);
    oneLayout->addWidget(m_merchant);

    auto *values = new QGridLayout;
    values->setHorizontalSpacing(12);
    values->setVerticalSpacing(12);
    // The value column takes all the spare width, so the right-aligned values line up at the
    // column's far edge.
    values->setColumnStretch(1, 1);
    // Adds a title and its value as the next row of the grid and returns the value label, to be
    // filled later by refreshNow. The row comes from the grid's current row count, so the order of
    // the calls below is the order on screen.
    const auto addValue = [one, values](const QString &title, const QString &objectName) {
        const int row = values->rowCount();
        auto *name = plainLabel({}, one, objectName + QStringLiteral("Label"));
        name->setText(title);
        auto *value = plainLabel({}, one, objectName);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        values->addWidget(name, row, 0, Qt::AlignLeft | Qt::AlignTop);
        values->addWidget(value, row, 1);
        return value;
    };
    m_date = addValue(QStringLiteral("Date"), QStringLiteral("date"));
    m_category = addValue(QStringLiteral("Category"), QStringLiteral("category"));
    m_account = addValue(QStringLiteral("Account"), QStringLiteral("account"));
    m_balance = addValue(QStringLiteral("Balance after"), QStringLiteral("balance"));
    oneLayout->addLayout(values);

    oneLayout->addWidget(divider(one));
    auto *printed = plainLabel({}, TableStyle::captionFont(), one, QStringLiteral("printedCaption"));
    printed->setText(QStringLiteral("As printed on the statement"));
    makeSecondary(printed);
    oneLayout->addWidget(printed);
    m_statementText = plainLabel({}, TableStyle::monospacedCalloutFont(), one, QStringLiteral("statementText"));
    m_statementText->setWordWrap(true);
    m_statementText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    oneLayout->addWidget(m_statementText);
    oneLayout->addWidget(divider(one));
    m_source = plainLabel({}, TableStyle::captionFont(), one, QStringLiteral("source"));
    m_source->setWordWrap(true);
    makeSecondary(m_source);
    oneLayout->addWidget(m_source);
    m_open = new QPushButton(QStringLiteral("Open Statement File"), one);
    m_open->setObjectName(QStringLiteral("openStatement"));
    // The path is read at the time of the click, so this one connection serves whichever
    // transaction is shown.
    connect(m_open, &QPushButton::clicked, this, [this] { StatementFile::open(m_statementPath); });
    oneLayout->addWidget(m_open, 0, Qt::AlignLeft);
    m_pages->addWidget(one);

    // Several.
    auto *several = new QWidget;
    auto *severalLayout = pageLayout(several, 8);
    m_count = plainLabel({}, TableStyle::headlineFont(), several, QStringLiteral("count"));
    m_sum = plainLabel({}, TableStyle::largeTitleFont(), several, QStringLiteral("sum"));
    severalLayout->addWidget(m_count);
    severalLayout->addWidget(m_sum);
    m_pages->addWidget(several);

    // The scroll area takes ownership of the stack, which was created without a parent.
    setWidget(m_pages);

    connect(selection, &TransactionSelection::changed, this, [this] { m_refresh.schedule(); });
    connect(store, &Store::stateChanged, this, [this] { m_refresh.schedule(); });
    connect(store, &Store::rowsChanged, this, [this] { m_refresh.schedule(); });
    // Comes last because it writes to the labels and switches pages, all of which must exist by
    // now.
    refreshNow();
}

// A stacked widget asks for room for its largest page. An Ignored height takes a page out of that
// reckoning, so the short hint does not scroll over the height of a long transaction. The policies
// of all pages are set on each call, as the page shown before has to give up its claim.
void TransactionInspector::showPage(int page)
{
    // Only the page shown counts for the scroll area's size.
    for (int i = 0; i < m_pages->count(); ++i)
        m_pages->widget(i)->setSizePolicy(QSizePolicy::Preferred, i == page ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_pages->setCurrentIndex(page);
}

int TransactionInspector::page() const
{
    return m_pages->currentIndex();
}

void TransactionInspector::refreshNow()
{
    const QSet<QString> &ids = m_selection->ids();
    const Row *first = nullptr;
    qsizetype count = 0;
    Decimal sum;
    if (!ids.isEmpty()) {
        const QList<Row> &rows = m_store->rows();
        // Counts rows found, not ids held: with three ids of which one matches a row, count is 1
        // and the single transaction is shown. The sum is signed, so -12.50 and 40.00 give 27.50.
        for (qsizetype at : m_selection->positions()) {
            const Row &row = rows.at(at);
            // Points into the store's own list, so it holds only while the rows stay unchanged; it
            // is used within this call and not kept.
            if (!first)
                first = &row;
            ++count;
            sum += row.amount();
        }
    }

    if (count == 0) {
        // The labels of the hidden pages keep their old texts, but the path is cleared so that it
        // does not outlive the transaction it belonged to.
        showPage(0);
        m_statementPath.clear();
        return;
    }
    if (count >= 2) {
        m_count->setText(QString::number(count) + QStringLiteral(" selected"));
        m_sum->setText(Fmt::currency(sum));
        showPage(2);
        m_statementPath.clear();
        return;
    }

    // Exactly one row was found here, so first is set.
    const Transaction &t = first->txn;
    m_amount->setText(Fmt::currency(t.amount));
    // Texts from files from a bounded prefix: a label lays out all it is given.
    m_merchant->setText(PlainText::shown(t.merchant));
    m_date->setText(Fmt::date(t.date));
    m_category->setText(PlainText::shown(first->category));
    m_account->setText(PlainText::shown(t.account));
    m_balance->setText(Fmt::currency(t.balance));
    // The type makes the first line and the details follow it. They are joined before
    // PlainText::shown so that its bound applies to the whole text, not to each line.
    QStringList lines{t.type};
    lines.append(t.details);
    m_statementText->setText(PlainText::shown(lines.join(u'\n')));
    m_source->setText(PlainText::shown(t.sourceFile) + QStringLiteral(", page ") + QString::number(t.page));
    // Looks up the file by the source name the transaction carries. Without an entry the path is
    // empty and the button is hidden, while the source name and page number above stay visible.
    const auto path = m_store->state().sources.constFind(t.sourceFile);
    m_statementPath = path != m_store->state().sources.cend() ? *path : QString();
    m_open->setVisible(path != m_store->state().sources.cend());
    showPage(1);
}

} // namespace bw
