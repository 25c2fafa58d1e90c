/*
 * Builds the sheet's fixed frame once, in the constructor, and fills its changing parts from the
 * store in refresh(): the summary line, the months grid, one row widget for each source and the
 * import overlay. Changes of the store's state, the start or end of an import and the window's
 * activation only schedule that rebuild, while the constructor and each showing run it directly. A
 * row acts through its context menu, which knows its file by source name and hands the work to the
 * store or the desktop; the result comes back through the store's signals. The rows live in the
 * layout of m_fileList behind a heading that must stay its first item.
 */
#include "StatementsView.h"

#include "MonthsCoveredGrid.h"
#include "StatementFile.h"
#include "app/table/TableStyle.h"
#include "app/widgets/ElidedLabel.h"
#include "app/widgets/PlainText.h"
#include "app/widgets/Style.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/WidgetHelpers.h"
#include "app/window/ImportOverlay.h"

#include "store/Store.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>


namespace bw {

namespace {

using Status = StatementsView::FileRow::Status;

// Only the wording depends on the platform; the action behind it calls
// StatementFile::showInFolder() everywhere.
QString showInFileBrowserText()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("Show in Finder");
#else
    return QStringLiteral("Show in File Manager");
#endif
}

// Problems and NotReadableAgain share the orange, so only the shape drawn by StatusIcon and its
// tool tip tell these two apart.
QColor statusColor(Status status, const QPalette &palette)
{
    // There is no default case, so a compiler that warns about unhandled enum values points here
    // when a status is added. The invalid colour at the end is reached only by a value outside the
    // enum.
    switch (status) {
    case Status::NotChecked:
        return Style::secondaryColor(palette);
    case Status::Problems:
    case Status::NotReadableAgain:
        return TableStyle::orange(palette);
    case Status::CheckedOut:
        return TableStyle::green(palette);
    }
    return {};
}

// A file's check status as a small drawing: a question mark in a ring (not checked) or in a
// filled disc (can't be read again), a filled warning triangle, a filled seal with a check.
class StatusIcon final : public QWidget
{
public:
    // The status is fixed for the icon's lifetime. A file whose status changes gets a new icon,
    // because refresh() makes its whole row anew.
    StatusIcon(Status status, QWidget *parent) : QWidget(parent), m_status(status)
    {
        setObjectName(QStringLiteral("statusIcon"));
        setFixedSize(20, 18);
        setToolTip(StatementsView::statusToolTip(status));
    }

    Status status() const { return m_status; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The shapes below are given in a 24 by 24 box that is drawn 16 pixels wide, so a pen of
        // 1.8 comes out 1.2 pixels thick. In the 20 by 18 widget the box starts at (2, 1). The
        // translation comes before the scaling, so that this offset is counted in widget pixels
        // and not shrunk too.
        const qreal side = 16;
        p.translate((width() - side) / 2.0, (height() - side) / 2.0);
        p.scale(side / 24.0, side / 24.0);
        const QColor color = statusColor(m_status, palette());
        // Marks on a filled shape are painted in the window's own colour, so they look cut out of
        // it in a light and a dark palette alike.
        const QColor cut = palette().color(QPalette::Window);

        // Draws the hook as a stroke and the dot as a fill, and leaves the painter without a pen
        // and with `ink` as its brush. The ring or disc is therefore drawn before it, under
        // settings of its own.
        auto questionMark = [&p](const QColor &ink) {
            p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            QPainterPath hook;
            hook.moveTo(9, 9.5);
            hook.cubicTo(9, 6, 15, 6, 15, 9.5);
            hook.cubicTo(15, 11.8, 12, 12, 12, 14.5);
            p.drawPath(hook);
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawEllipse(QPointF(12, 17.8), 1.3, 1.3);
        };

        switch (m_status) {
        case Status::NotChecked:
            // Half the pen lies outside the radius, so the ring reaches 10 + 0.9 = 10.9 units,
            // about as far as the disc of 10.8 that NotReadableAgain fills without a pen.
            p.setPen(QPen(color, 1.8));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(12, 12), 10, 10);
            questionMark(color);
            break;
        case Status::NotReadableAgain:
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(QPointF(12, 12), 10.8, 10.8);
            questionMark(cut);
            break;
        case Status::Problems: {
            QPainterPath triangle;
            triangle.moveTo(12, 2);
            triangle.lineTo(23, 21.5);
            triangle.lineTo(1, 21.5);
            triangle.closeSubpath();
            // The triangle is stroked in its own colour as well as filled: the round joins soften
            // its corners. The pen adds 0.75 on each side, so the base runs from 0.25 to 23.75 and
            // still fits the box of 24.
            p.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(color);
            p.drawPath(triangle);
            p.setPen(QPen(cut, 2.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(12, 8.5), QPointF(12, 14));
            p.setPen(Qt::NoPen);
            p.setBrush(cut);
            p.drawEllipse(QPointF(12, 17.7), 1.3, 1.3);
            break;
        }
        case Status::CheckedOut: {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawPath(sealPath(9.4, 11.2));
            p.setPen(QPen(cut, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(QPolygonF{QPointF(7.8, 12.2), QPointF(10.8, 15.2), QPointF(16.2, 9.2)});
            break;
        }
        }
    }

private:
    Status m_status;
};

} // namespace

// Makes the widgets that live as long as the sheet. The order matters at the end: refresh() writes
// to the summary, the button, the grid, the file list and the overlay, so all of them must exist
// before its first call.
StatementsView::StatementsView(Store *store, QWidget *parent) : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("statementsSheet"));
    setWindowTitle(QStringLiteral("Statements"));
    setFixedSize(920, 660);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    // Header: title and summary, and the button that reads everything again.
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(plainLabel(QStringLiteral("Statements"), Style::titleFont(2, QFont::DemiBold), this,
                                 QStringLiteral("statementsTitle")));
    m_summary = plainLabel(QString(), Style::calloutFont(), this, QStringLiteral("statementsSummary"));
    Style::makeSecondary(m_summary);
    titles->addWidget(m_summary);
    header->addLayout(titles);
    header->addStretch(1);
    m_rereadAll = new QPushButton(QStringLiteral("Re-read All Statements"), this);
    m_rereadAll->setObjectName(QStringLiteral("rereadAll"));
    m_rereadAll->setToolTip(QStringLiteral("Read every statement file again and check it against its printed balances"));
    // In a dialog, push buttons take Return when they have the focus unless this is switched off.
    // Return is meant to close the sheet through "Done" and not to start a long reading.
    m_rereadAll->setAutoDefault(false);
    connect(m_rereadAll, &QPushButton::clicked, this, [this] { m_store->reloadAll(); });
    header->addWidget(m_rereadAll, 0, Qt::AlignTop);
    layout->addLayout(header);

    // The scrolling middle: months covered above the files.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("statementsScroll"));
    // The middle takes the viewport's width, which gives the wrapping and eliding labels inside it
    // a width to fit; only its height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent, because setWidget() below hands it to the scroll area, which then
    // owns it.
    auto *middle = new QWidget;
    auto *middleLayout = new QVBoxLayout(middle);
    // Room on the trailing side, so the legend and the rows end clear of the scroll bar.
    middleLayout->setContentsMargins(0, 4, 12, 4);
    middleLayout->setSpacing(18);
    m_grid = new MonthsCoveredGrid(middle);
    middleLayout->addWidget(m_grid);

    m_fileList = new QWidget(middle);
    m_fileList->setObjectName(QStringLiteral("filesSection"));
    m_fileListLayout = new QVBoxLayout(m_fileList);
    m_fileListLayout->setContentsMargins(0, 0, 0, 0);
    m_fileListLayout->setSpacing(6);
    // The heading is item 0 of this layout. refresh() keeps that item and removes all that follow,
    // so a second fixed widget here would be deleted at the first rebuild.
    m_fileListLayout->addWidget(plainLabel(QStringLiteral("Files"), Style::headlineFont(), m_fileList,
                                           QStringLiteral("filesHeading")));
    middleLayout->addWidget(m_fileList);
    // Takes up the spare height, so that a short list stays at the top and its rows are not spread
    // out.
    middleLayout->addStretch(1);
    scroll->setWidget(middle);
    layout->addWidget(scroll, 1);

    // Footer: what the checks mean, and "Done".
    auto *footer = new QHBoxLayout;
    auto *explanation = plainLabel(
        QStringLiteral("Each statement's transactions are added up and compared with the balances printed on it. "
                       "A ⚠ means they didn't agree, so a transaction may have been misread or missed."),
        Style::captionFont(), this, QStringLiteral("statementsFooter"));
    explanation->setWordWrap(true);
    Style::makeSecondary(explanation);
    footer->addWidget(explanation, 1, Qt::AlignVCenter);
    footer->addSpacing(12);
    auto *done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("done"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(done, 0, Qt::AlignVCenter);
    layout->addLayout(footer);

    // Made after the sheet's other children, which puts it above them in the stacking order.
    m_overlay = new ImportOverlay(this);

    // One operation can change several store properties in turn: rebuild once they settle.
    connect(m_store, &Store::stateChanged, this, [this] { m_refresh.schedule(); });
    connect(m_store, &Store::isImportingChanged, this, [this] { m_refresh.schedule(); });
    refresh();
}

// Recomputes everything from the store and keeps no earlier row, so it can run at any time and as
// often as needed. The row widgets of the last run are replaced even when nothing changed.
void StatementsView::refresh()
{
    const bool importing = m_store->isImporting();
    // These are the rows that shownFiles() returns; the counts and the widgets below come from the
    // same list, so the three agree.
    m_files = files(m_store->state());
    const QList<AccountCoverage> coverage = m_store->coverage();

    int problems = 0;
    int unchecked = 0;
    for (const FileRow &row : std::as_const(m_files)) {
        switch (row.status()) {
        case Status::Problems:
            ++problems;
            break;
        // Both kinds are told as "not checked" in the summary. Every file falls into one case at
        // most once, which summary() relies on when it gets the checked-out files by subtraction:
        // of 5 files with 1 problem and 2 unchecked, 2 remain.
        case Status::NotChecked:
        case Status::NotReadableAgain:
            ++unchecked;
            break;
        case Status::CheckedOut:
            break;
        }
    }
    m_summary->setText(summary(int(m_files.size()), problems, unchecked, gaps(coverage)));
    m_rereadAll->setEnabled(!importing);
    m_grid->setCoverage(coverage);

    // Everything after the heading is rebuilt.
    while (m_fileListLayout->count() > 1) {
        // Taking item 1 moves the later ones up, so the same index is taken until only the heading
        // is left.
        QLayoutItem *item = m_fileListLayout->takeAt(1);
        // The item and its widget are two objects: takeAt() hands over the item alone, and the
        // widget stays a child of m_fileList. The widget goes later, from the event loop, so that
        // a row still handling an event is not destroyed under it.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Every row brings a divider after it, the last one too, so n files add 2n items behind the
    // heading.
    for (const FileRow &row : std::as_const(m_files)) {
        m_fileListLayout->addWidget(makeFileRow(row, m_fileList));
        m_fileListLayout->addWidget(divider(m_fileList));
    }

    m_overlay->setVisible(importing);
    if (importing)
        m_overlay->recentre();
}

// Builds one row: the icon on the left, and beside it the name with the count, the details, then
// the missing-file line, the note and the warnings as far as they apply. All of it is a snapshot
// of `row`; nothing in it is updated afterwards.
QWidget *StatementsView::makeFileRow(const FileRow &row, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("fileRow"));
    widget->setProperty("sourceName", row.name);
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    // Copied for the handler below, since `row` belongs to m_files, which the next refresh()
    // replaces while the handler may still be waiting for a click.
    const QString name = row.name;
    connect(widget, &QWidget::customContextMenuRequested, this, [this, widget, name](const QPoint &pos) {
        QMenu *menu = makeRowMenu(name, widget);
        // The caller owns what makeRowMenu() returns, so the menu is told to delete itself on
        // closing. popup() returns at once, and the menu has to outlive this handler. As a child
        // of the row it also goes when a rebuild deletes the row.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(widget->mapToGlobal(pos));
    });

    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(10);
    layout->setAlignment(Qt::AlignTop);
    const Status status = row.status();
    auto *iconColumn = new QWidget(widget);
    // As wide as the icon, which keeps the names of all rows in one line; the stretch below the
    // icon holds it at the first line of a tall row.
    iconColumn->setFixedWidth(20);
    auto *iconLayout = new QVBoxLayout(iconColumn);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->addWidget(new StatusIcon(status, iconColumn), 0, Qt::AlignHCenter | Qt::AlignTop);
    iconLayout->addStretch(1);
    layout->addWidget(iconColumn);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);

    auto *first = new QHBoxLayout;
    QFont medium = font();
    medium.setWeight(QFont::Medium);
    // Elided in the middle, so that the start of a long name and its extension both stay readable.
    auto *nameLabel = new ElidedLabel(row.name, Qt::ElideMiddle, widget);
    nameLabel->setObjectName(QStringLiteral("fileName"));
    nameLabel->setFont(medium);
    first->addWidget(nameLabel, 1, Qt::AlignVCenter);
    auto *count = plainLabel(QString::number(row.count) + QStringLiteral(" transactions"), Style::captionFont(),
                             widget, QStringLiteral("fileCount"));
    Style::makeSecondary(count);
    first->addWidget(count, 0, Qt::AlignVCenter);
    lines->addLayout(first);

    auto *detailsLabel = new ElidedLabel(details(row), Qt::ElideRight, widget);
    detailsLabel->setObjectName(QStringLiteral("fileDetails"));
    detailsLabel->setFont(Style::captionFont());
    Style::makeSecondary(detailsLabel);
    // A file with neither transactions nor a check record has nothing to say here; an empty
    // line would only push its other lines apart.
    detailsLabel->setHidden(detailsLabel->text().isEmpty());
    lines->addWidget(detailsLabel);

    const QColor orange = TableStyle::orange(palette());
    // Whether the file exists plays no part in status(), so a file that checked out and was then
    // moved shows the green seal together with this orange line.
    if (!row.exists) {
        auto *gone = plainLabel(QStringLiteral("The file is no longer at ") + row.path
                                    + QStringLiteral(", so it can't be read again."),
                                Style::captionFont(), widget, QStringLiteral("fileMissing"));
        gone->setWordWrap(true);
        setTextColor(gone, orange);
        lines->addWidget(gone);
    }
    // Asked apart from the status: a record with both a note and warnings counts as Problems, yet
    // its note is still shown here, above the warnings.
    if (row.info && row.info->note) {
        auto *note = plainLabel(*row.info->note, Style::captionFont(), widget, QStringLiteral("fileNote"));
        note->setWordWrap(true);
        setTextColor(note, orange);
        lines->addWidget(note);
    }
    if (row.info) {
        const QColor red = MonthsCoveredGrid::red(palette());
        for (const QString &text : row.info->warnings) {
            auto *warning = plainLabel(text, Style::captionFont(), widget, QStringLiteral("fileWarning"));
            warning->setWordWrap(true);
            // The text can be selected by mouse and keyboard, so that a warning can be copied out
            // of the sheet.
            warning->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            warning->setContextMenuPolicy(Qt::DefaultContextMenu);   // the label's own Copy menu
            setTextColor(warning, red);
            lines->addWidget(warning);
        }
    }
    layout->addLayout(lines, 1);
    return widget;
}

// Both entries are always present and only disabled when they can't be used. A name the store
// doesn't know gives an empty path.
QMenu *StatementsView::makeRowMenu(const QString &sourceName, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("fileRowMenu"));
    const QString path = m_store->state().sources.value(sourceName);
    // Only an existing statement file is handed to the desktop or read again; a stored path
    // that now names a folder or some other file is left alone.
    const bool usable = StatementFile::canOpen(path);

    QAction *show = menu->addAction(showInFileBrowserText());
    show->setObjectName(QStringLiteral("showInFileBrowser"));
    show->setEnabled(usable);
    // Works with the path as it was when the menu was built, unlike "Read Again", which goes by
    // the name and looks the path up anew.
    connect(show, &QAction::triggered, this, [path] { StatementFile::showInFolder(path); });

    QAction *again = menu->addAction(QStringLiteral("Read Again"));
    again->setObjectName(QStringLiteral("readAgain"));
    // This reflects the moment the menu opens. An import can start while it is open, so
    // readAgain() asks again.
    again->setEnabled(usable && !m_store->isImporting());
    connect(again, &QAction::triggered, this, [this, sourceName] { readAgain(sourceName); });
    return menu;
}

// Does nothing when the source has gone or an import is running. Otherwise the store is given the
// file's current path, and the sheet follows through the store's signals, without a refresh() of
// its own.
void StatementsView::readAgain(const QString &sourceName)
{
    // The name is looked up at the moment of the choice: it may have gone since the menu opened.
    const auto &sources = m_store->state().sources;
    const auto found = sources.constFind(sourceName);
    if (found == sources.cend() || m_store->isImporting())
        return;
    m_store->importURLs({*found}, std::nullopt, true);
}

QString StatementsView::summaryText() const
{
    return m_summary->text();
}

// Walks the layout and not the children of m_fileList, because replaced rows stay children until
// their deferred deletion. With two files the layout holds five items, the heading, two rows and
// two dividers, and the object name picks out the rows.
QList<QWidget *> StatementsView::fileRowWidgets() const
{
    QList<QWidget *> rows;
    for (int i = 0; i < m_fileListLayout->count(); ++i) {
        QWidget *w = m_fileListLayout->itemAt(i)->widget();
        if (w && w->objectName() == QLatin1String("fileRow"))
            rows << w;
    }
    return rows;
}

// Refreshes directly rather than by schedule, so that the sheet is up to date before it is first
// painted.
void StatementsView::showEvent(QShowEvent *event)
{
    // Whether each file is still there is asked at every showing.
    refresh();
    QDialog::showEvent(event);
}

// Only listens: every event, the activation included, still goes on to QDialog.
bool StatementsView::event(QEvent *event)
{
    // Coming back to the sheet after moving files around in the file browser shows the change.
    if (event->type() == QEvent::WindowActivate && isVisible())
        m_refresh.schedule();
    return QDialog::event(event);
}

} // namespace bw
