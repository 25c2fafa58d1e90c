/*
 * Edits the ordered category rules in a dialog, working on m_rows and leaving the store alone
 * until save(). Each row carries a QUuid; the handlers of its controls hold that id and look the
 * row up again, so they survive reordering. Typing writes straight into m_rows, while adding,
 * deleting, resetting and dragging change m_rows and then have rebuildList() make the row widgets
 * anew. Deletions and drags postpone that to a later turn of the event loop, because the button or
 * list that reported them is still busy. Testing a row opens a RuleTestView on the current,
 * unsaved texts.
 */
#include "RulesEditor.h"

#include "RuleTestView.h"
#include "app/widgets/Style.h"

#include "kit/TextTrim.h"
#include "store/Store.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace bw {

namespace {

constexpr int categoryWidth = 210;
constexpr int maxKeywordLines = 4;
// Dynamic property that ties a row widget to its rule's id; removeRow() finds the widget by it.
const char *const rowIdProperty = "ruleRowId";


enum class RowSymbol { Test, Trash, Grip };

// Small line drawings on a 24 × 24 grid, in the style of the toolbar's symbols.
QIcon rowIcon(RowSymbol symbol, const QColor &color)
{
    QIcon icon;
    // One pixmap per size, so the icon can pick a fitting one. The scale keeps the drawing code on
    // its 24-unit grid: at 48 pixels the factor is 2 and the 1.8 pen becomes 3.6 wide.
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 24.0, size / 24.0);
        p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        switch (symbol) {
        case RowSymbol::Test:
            // Lines of text under a magnifying glass.
            p.drawLine(QPointF(3, 5), QPointF(12, 5));
            p.drawLine(QPointF(3, 10), QPointF(8, 10));
            p.drawLine(QPointF(3, 15), QPointF(7, 15));
            p.drawEllipse(QPointF(14.5, 13), 4.5, 4.5);
            p.drawLine(QPointF(17.8, 16.3), QPointF(21, 19.5));
            break;
        case RowSymbol::Trash: {
            p.drawLine(QPointF(4, 6), QPointF(20, 6));
            p.drawPolyline(QPolygonF{QPointF(9, 6), QPointF(9.5, 3.5), QPointF(14.5, 3.5), QPointF(15, 6)});
            QPainterPath can;
            can.moveTo(6, 6);
            can.lineTo(7, 20.5);
            can.lineTo(17, 20.5);
            can.lineTo(18, 6);
            p.drawPath(can);
            p.drawLine(QPointF(10, 10), QPointF(10.3, 17));
            p.drawLine(QPointF(14, 10), QPointF(13.7, 17));
            break;
        }
        case RowSymbol::Grip:
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            for (qreal x : {9.0, 15.0}) {
                for (qreal y : {6.0, 12.0, 18.0})
                    p.drawEllipse(QPointF(x, y), 1.5, 1.5);
            }
            break;
        }
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QColor destructiveColor(const QPalette &palette)
{
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    return dark ? QColor(255, 105, 97) : QColor(215, 0, 21);
}

} // namespace

RulesEditor::RulesEditor(Store *store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("rulesSheet"));
    setWindowTitle(QStringLiteral("Category Rules"));
    setFixedSize(860, 620);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);

    auto *title = new QLabel(QStringLiteral("Category Rules"), this);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(Style::titleFont(2, QFont::DemiBold));
    layout->addWidget(title);

    auto *help = new QLabel(this);
    help->setObjectName(QStringLiteral("help"));
    help->setTextFormat(Qt::PlainText);
    help->setText(QStringLiteral(
        "Rules are checked top to bottom and the first match wins. Keywords are separated by commas and "
        "match whole words in the transaction text (case doesn't matter). End a keyword with * to also "
        "match longer words: “RESTA*” matches “RESTAURANTS”. Drag to reorder; click the magnifying glass "
        "to see what a rule catches."));
    help->setFont(Style::calloutFont());
    help->setWordWrap(true);
    Style::makeSecondary(help);
    layout->addWidget(help);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ruleList"));
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::StyledPanel);
    // A drag moves one list row; the rows follow and the controls are made again for the
    // new order once the list has finished the move.
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int start, int end, const QModelIndex &, int destination) {
                listRowsMoved(start, end, destination);
            });
    layout->addWidget(m_list, 1);

    auto *buttons = new QHBoxLayout;
    m_add = new QPushButton(QStringLiteral("Add Rule"), this);
    m_reset = new QPushButton(QStringLiteral("Reset to Defaults"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    // Push buttons in a dialog are auto-default, so one with the focus would take Return. With
    // that switched off, Return from a text field goes to Save.
    for (QPushButton *b : {m_add, m_reset, m_cancel})
        b->setAutoDefault(false);
    m_save->setDefault(true);
    buttons->addWidget(m_add);
    buttons->addWidget(m_reset);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    connect(m_add, &QPushButton::clicked, this, &RulesEditor::addRule);
    connect(m_reset, &QPushButton::clicked, this, &RulesEditor::resetToDefaults);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &RulesEditor::save);

    if (m_store)
        load(m_store->state().rules);
}

void RulesEditor::load(const QList<CategoryRule> &rules)
{
    // The ids are made anew on each load, and parse() leaves them out of the rules that are saved.
    m_rows.clear();
    m_rows.reserve(rules.size());
    for (const CategoryRule &rule : rules)
        m_rows.append({QUuid::createUuid(), rule.category, rule.keywords.join(QStringLiteral(", "))});
    rebuildList();
}

CategoryRule RulesEditor::parse(const EditableRule &row)
{
    QStringList keywords;
    // The reverse of the join in load(). “RESTA*, , cafe,” splits into “RESTA*”, “ ” and “ cafe”:
    // the empty last piece is skipped here and the blank one after trimming, which leaves two
    // keywords.
    const QStringList pieces = row.keywords.split(u',', Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        const QString keyword = trimmedSpacesAndTabs(piece);
        if (!keyword.isEmpty())
            keywords << keyword;
    }
    return CategoryRule(trimmedSpacesAndTabs(row.category), keywords);
}

void RulesEditor::moveRows(const QList<int> &sources, int destination)
{
    // The sources are positions in the list as it was before the move. They are sorted so that
    // unique() can drop duplicates and the binary search below works; positions outside the list
    // are dropped too.
    QList<int> offsets = sources;
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    offsets.erase(std::remove_if(offsets.begin(), offsets.end(),
                                 [this](int i) { return i < 0 || i >= m_rows.size(); }),
                  offsets.end());
    if (offsets.isEmpty())
        return;
    // A gap between rows as counted before the move: 0 is above the first row, size() below the
    // last.
    destination = std::clamp(destination, 0, int(m_rows.size()));

    QList<EditableRule> moved;
    QList<EditableRule> rest;
    // Each moved row that stood above the destination shifts the insertion point up by one, as it
    // is missing from rest. With A B C D, source 0 and destination 3, insertAt becomes 2 and B C D
    // turns into B C A D. Sources 0 and 2 with destination 4 give B D A C.
    int insertAt = destination;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (std::binary_search(offsets.cbegin(), offsets.cend(), i)) {
            moved.append(m_rows.at(i));
            if (i < destination)
                --insertAt;
        } else {
            rest.append(m_rows.at(i));
        }
    }
    for (qsizetype i = 0; i < moved.size(); ++i)
        rest.insert(insertAt + i, moved.at(i));
    m_rows = std::move(rest);
    rebuildList();
}

void RulesEditor::addRule()
{
    // At the top, the new rule is checked before the others.
    m_rows.prepend({QUuid::createUuid(), QStringLiteral("New Category"), QString()});
    rebuildList();
    m_list->scrollToTop();
    // The controls are fetched after rebuildList(), which has replaced the earlier ones. Selecting
    // the text lets the first key typed replace “New Category”.
    if (QLineEdit *field = rowControls(0).category) {
        field->setFocus();
        field->selectAll();
    }
}

void RulesEditor::resetToDefaults()
{
    // Replaces the rows of the sheet; the store keeps its rules until Save, and Cancel still drops
    // the change.
    load(Categorizer::defaultRules());
}

void RulesEditor::removeRow(const QUuid &id)
{
    // The rule leaves m_rows at once, so a Save before the rebuild no longer includes it.
    m_rows.removeIf([&id](const EditableRule &row) { return row.id == id; });
    // The button that asked sits in the row being removed: let its click finish first.
    QTimer::singleShot(0, this, &RulesEditor::rebuildList);
    // Hides the row until the rebuild. m_rows is already one shorter than the list, so their
    // positions no longer agree and the widget is matched by its id property.
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        if (QWidget *w = m_list->itemWidget(item); w && w->property(rowIdProperty).toUuid() == id)
            item->setHidden(true);
    }
}

void RulesEditor::testRow(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    // At most one tester: the one open goes first.
    delete m_tester;

    // Taken from the sheet as it stands, unsaved edits and order included.
    QList<CategoryRule> earlier;
    for (qsizetype i = 0; i < index; ++i)
        earlier.append(parse(m_rows.at(i)));
    auto *tester = new RuleTestView(m_store, parse(m_rows.at(index)), earlier, this);
    m_tester = tester;
    m_testing = id;
    // The tester deletes itself on closing. The comparison keeps its end from clearing m_testing
    // when another row's test has been recorded there since.
    connect(tester, &QObject::destroyed, this, [this, id] {
        if (m_testing == id)
            m_testing.reset();
    });
    QWidget *anchor = rowControls(int(index)).test;
    // Stays invalid when the row has no widget; popUp() then keeps the anchor clear instead.
    QRect keepClear;
    if (QWidget *row = m_list->itemWidget(m_list->item(int(index)))) {
        // The row across the whole list, its scroll bar and frame included.
        const QPoint top = row->mapToGlobal(QPoint(0, 0));
        keepClear = QRect(m_list->mapToGlobal(QPoint(0, 0)).x(), top.y(), m_list->width(), row->height());
    }
    tester->popUp(anchor ? anchor : static_cast<QWidget *>(this), keepClear);
}

void RulesEditor::save()
{
    QList<CategoryRule> kept;
    // A rule with a blank category is dropped silently, while one without keywords is kept.
    for (const EditableRule &row : std::as_const(m_rows)) {
        CategoryRule rule = parse(row);
        if (!rule.category.isEmpty())
            kept.append(std::move(rule));
    }
    if (m_store)
        m_store->updateRules(kept);
    accept();
}

RulesEditor::RowControls RulesEditor::rowControls(int row) const
{
    // Looks the controls up by the object names that makeRow() gives them, so the two have to
    // match. The pointers last until the next rebuildList(), and callers check the ones they use
    // for null.
    RowControls controls;
    if (row < 0 || row >= m_list->count())
        return controls;
    QWidget *w = m_list->itemWidget(m_list->item(row));
    if (!w)
        return controls;
    controls.category = w->findChild<QLineEdit *>(QStringLiteral("category"));
    controls.keywords = w->findChild<QPlainTextEdit *>(QStringLiteral("keywords"));
    controls.test = w->findChild<QToolButton *>(QStringLiteral("test"));
    controls.remove = w->findChild<QToolButton *>(QStringLiteral("delete"));
    return controls;
}

bool RulesEditor::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on each keyword field for its keys and on that field's viewport for wheel
    // and resize events. Returning true ends an event here; a resize is passed on, since the field
    // still has to handle it.
    if (qobject_cast<QPlainTextEdit *>(watched)) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Return saves, as in every other field of the sheet; with Shift or Option it
            // breaks the line, which the keywords keep as typed.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && !(key->modifiers() & (Qt::ShiftModifier | Qt::AltModifier))) {
                m_save->click();
                return true;
            }
        }
    } else if (event->type() == QEvent::Wheel) {
        // The wheel moves the list of rules: a keyword field that took it would scroll its own
        // text instead, leaving the rule showing only its later keywords.
        if (auto *owner = qobject_cast<QPlainTextEdit *>(watched->parent());
            owner && owner->viewport() == watched && m_list) {
            QCoreApplication::sendEvent(m_list->viewport(), event);
            return true;
        }
    } else if (event->type() == QEvent::Resize) {
        if (auto *owner = qobject_cast<QPlainTextEdit *>(watched->parent());
            owner && owner->viewport() == watched) {
            fitKeywords(owner);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RulesEditor::rebuildList()
{
    if (!m_list)
        return;
    // Takes the row widgets with it, and with them the focus and cursor; the texts survive because
    // typing has kept m_rows current.
    m_list->clear();
    for (const EditableRule &row : std::as_const(m_rows)) {
        auto *item = new QListWidgetItem(m_list);
        // Without ItemIsDropEnabled a row can be dropped between others but not onto one.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        QWidget *w = makeRow(row);
        m_list->setItemWidget(item, w);
        // The list does not take an item's height from its widget, so it is told here.
        item->setSizeHint(w->sizeHint());
    }
}

QWidget *RulesEditor::makeRow(const EditableRule &row)
{
    // Copied for the handlers below: the row reference points into m_rows and can dangle once that
    // list changes.
    const QUuid id = row.id;
    auto *w = new QWidget;
    w->setProperty(rowIdProperty, id);
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(4, 2 + 2, 6, 2 + 2);

    // Presses outside the fields reach the list, which drags the row from there.
    auto *grip = new QLabel(w);
    grip->setPixmap(rowIcon(RowSymbol::Grip, Style::tertiaryColor(palette())).pixmap(16, 16));
    grip->setToolTip(QString());
    layout->addWidget(grip, 0, Qt::AlignTop);

    auto *category = new QLineEdit(row.category, w);
    category->setObjectName(QStringLiteral("category"));
    category->setPlaceholderText(QStringLiteral("Category"));
    category->setFixedWidth(categoryWidth);
    layout->addWidget(category, 0, Qt::AlignTop);
    connect(category, &QLineEdit::textChanged, this, [this, id](const QString &text) {
        if (const qsizetype i = indexOf(id); i >= 0)
            m_rows[i].category = text;
    });

    auto *keywords = new QPlainTextEdit(w);
    keywords->setObjectName(QStringLiteral("keywords"));
    keywords->setPlaceholderText(QStringLiteral("Keywords, comma separated"));
    keywords->setTabChangesFocus(true);
    keywords->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    keywords->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    keywords->setPlainText(row.keywords);
    keywords->installEventFilter(this);
    layout->addWidget(keywords, 1, Qt::AlignTop);
    connect(keywords, &QPlainTextEdit::textChanged, this, [this, id, keywords] {
        if (const qsizetype i = indexOf(id); i >= 0)
            m_rows[i].keywords = keywords->toPlainText();
    });
    connect(keywords, &QPlainTextEdit::textChanged, this, [this, keywords] { fitKeywords(keywords); });
    // The line count also changes with the width the text wraps in.
    keywords->viewport()->installEventFilter(this);
    // A first estimate, as the field has no final width yet; the resize event of its viewport
    // repeats it.
    fitKeywords(keywords);

    auto *test = new QToolButton(w);
    test->setObjectName(QStringLiteral("test"));
    test->setAutoRaise(true);
    test->setIcon(rowIcon(RowSymbol::Test, palette().color(QPalette::ButtonText)));
    test->setToolTip(QStringLiteral("See which transactions these keywords match"));
    test->setAccessibleName(QStringLiteral("Test"));
    layout->addWidget(test, 0, Qt::AlignTop);
    connect(test, &QToolButton::clicked, this, [this, id] { testRow(id); });

    auto *remove = new QToolButton(w);
    remove->setObjectName(QStringLiteral("delete"));
    remove->setAutoRaise(true);
    remove->setIcon(rowIcon(RowSymbol::Trash, destructiveColor(palette())));
    remove->setAccessibleName(QStringLiteral("Delete"));
    layout->addWidget(remove, 0, Qt::AlignTop);
    connect(remove, &QToolButton::clicked, this, [this, id] { removeRow(id); });

    return w;
}

void RulesEditor::fitKeywords(QPlainTextEdit *edit)
{
    // One to four lines tall, growing with the text; beyond four it scrolls. The lines are
    // counted here, as the edit's own layout counts only the blocks it has laid out so far.
    const qreal margin = edit->document()->documentMargin();
    // Width left for text: the viewport less the document margin on both sides, and at least 1
    // while the field has no real size.
    const int wrapWidth = std::max(1, edit->viewport()->width() - int(2 * margin));
    const QFontMetrics metrics(edit->font());
    int textLines = 0;
    const QStringList paragraphs = edit->toPlainText().split(u'\n');
    for (const QString &paragraph : paragraphs) {
        const QRect box = metrics.boundingRect(QRect(0, 0, wrapWidth, 1 << 20),
                                               Qt::TextWordWrap, paragraph);
        // A box 51 tall at a line spacing of 17 counts as 3 lines. An empty paragraph still takes
        // up a line, hence the minimum of 1.
        textLines += std::max(1, int(std::lround(qreal(box.height()) / metrics.lineSpacing())));
    }
    const int lines = std::clamp(textLines, 1, maxKeywordLines);
    const int margins = int(2 * margin) + 2 * edit->frameWidth();
    // With 3 lines of 17, a document margin of 4 and a frame of 1, the height is 51 + 8 + 2 = 61.
    const int height = lines * metrics.lineSpacing() + margins;
    // Decided from the unclamped count: 5 lines allow a scroll bar in a field 4 lines tall.
    edit->setVerticalScrollBarPolicy(textLines > maxKeywordLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Ends the cycle in which setting the height resizes the viewport and the event filter calls
    // this again.
    if (edit->height() == height && edit->minimumHeight() == height)
        return;
    edit->setFixedHeight(height);
    QWidget *row = edit->parentWidget();
    if (!row || !m_list)
        return;
    // The list item holds its own size hint, which has to follow or the row would keep its old
    // height. During makeRow() the row is not in the list yet and no item matches; rebuildList()
    // sets the hint then.
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        if (m_list->itemWidget(item) == row) {
            item->setSizeHint(row->sizeHint());
            break;
        }
    }
}

qsizetype RulesEditor::indexOf(const QUuid &id) const
{
    // Searched by id because positions change with each move. A result of -1 means the row has
    // been removed, and the callers then do nothing.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == id)
            return i;
    }
    return -1;
}

void RulesEditor::listRowsMoved(int start, int end, int destination)
{
    // Both ends are included, and destination is counted before the move, as moveRows() expects.
    // Dragging the first of four rows under the third reports 0, 0 and 3.
    QList<int> sources;
    for (int i = start; i <= end; ++i)
        sources << i;
    // The list is still inside its drop handling: the rows are made again afterwards.
    QTimer::singleShot(0, this, [this, sources, destination] { moveRows(sources, destination); });
}

} // namespace bw
