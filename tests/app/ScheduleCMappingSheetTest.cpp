/*
 * Checks the sheet that assigns a tax line to each category, first its item list as plain data and
 * then the widgets built from it. Categories come from the rows passed in and from the lines
 * already stored; one without a stored line shows a suggestion marked as such. A choice in a
 * picker, or confirming the suggestions, writes to the store as one undo step, and the tests
 * compare memory, disk and undo stack. The visible rows are read again after each change, because
 * an earlier reading is a snapshot.
 */
#include "app/sheets/ScheduleCMappingSheet.h"
#include "app/widgets/ElidedLabel.h"

#include "reports/TaxLine.h"

#include "support/StoreScenario.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

// Date and merchant text are the same for each row, so the tests differ in amount and category
// alone.
Row row(const char *id, const char *amount, const QString &category)
{
    return Row(txn(id, QDate(2024, 3, 4), amount, QStringLiteral("SHOP")), category, QStringLiteral("SHOP"));
}

// Keeps the order of the items, so a comparison with it also checks the sorting.
QStringList names(const QList<ScheduleCMappingSheet::Item> &items)
{
    QStringList out;
    for (const auto &item : items)
        out << item.name;
    return out;
}

// The list's rows as shown: name, the detail line, whether "suggested" shows, the picker's code.
struct ShownRow
{
    QString name, detail;
    bool suggested = false;
    // Belongs to the sheet, not to this struct. Take it from a fresh shown() after a change
    // instead of keeping an old one.
    QComboBox *picker = nullptr;
};

// Runs pending events first, so the list is read after it has caught up with the store. Each row
// must contain a label named "detail", which is read without a check.
QList<ShownRow> shown(ScheduleCMappingSheet &sheet)
{
    QCoreApplication::processEvents();
    QList<ShownRow> out;
    for (int i = 0; i < sheet.list()->count(); ++i) {
        QWidget *w = sheet.list()->itemWidget(sheet.list()->item(i));
        ShownRow r;
        r.name = sheet.list()->item(i)->data(Qt::UserRole).toString();
        r.detail = w->findChild<QLabel *>(QStringLiteral("detail"))->text();
        // The mark counts by whether the label exists at all: findChild() also finds hidden
        // children, so a row without the mark must not contain the label.
        r.suggested = w->findChild<QLabel *>(QStringLiteral("suggested")) != nullptr;
        r.picker = w->findChild<QComboBox *>(QStringLiteral("linePicker"));
        out << r;
    }
    return out;
}

} // namespace

TEST(ScheduleCMappingSheet, ItemsJoinRowsAndStoredLinesLargestFirst)
{
    // Software adds up to -50 - 10 = -60 over two rows. Sorted by size without the sign, that
    // gives 60, 40, 5 and 0, so the income in Sales stands before Meals.
    const QList<Row> rows{row("a", "-50.00", QStringLiteral("Software")), row("b", "40.00", QStringLiteral("Sales")),
                          row("c", "-10.00", QStringLiteral("Software")), row("d", "-5", QStringLiteral("Meals"))};
    // Rent has a stored line but no rows. It is listed all the same, with a count and a net of
    // zero, which puts it last.
    const QMap<QString, QString> mapping{{QStringLiteral("Rent"), QStringLiteral("20b")}};

    const auto items = ScheduleCMappingSheet::items(rows, mapping, {});
    EXPECT_EQ(names(items), (QStringList{QStringLiteral("Software"), QStringLiteral("Sales"), QStringLiteral("Meals"),
                                         QStringLiteral("Rent")}));
    EXPECT_EQ(items.at(0).count, 2);
    EXPECT_EQ(items.at(0).net, money("-60"));
    EXPECT_EQ(items.at(3).count, 0);
    EXPECT_EQ(items.at(3).net, money("0"));

    // Any case; blanks count as typed.
    EXPECT_EQ(names(ScheduleCMappingSheet::items(rows, mapping, QStringLiteral("SOFT"))),
              QStringList{QStringLiteral("Software")});
    EXPECT_TRUE(ScheduleCMappingSheet::items(rows, mapping, QStringLiteral("soft ")).isEmpty());
}

TEST(ScheduleCMappingSheet, RowsShowTheLineInForceAndStoreAChoice)
{
    StoreHarness h;
    SavedState start;
    start.taxLines.insert(QStringLiteral("Rent"), QStringLiteral("20b"));
    // No line has this code. The sheet must cope with it when reading and leave it stored as it
    // is.
    start.taxLines.insert(QStringLiteral("Odd"), QStringLiteral("99"));
    const auto store = storeWith(h, start);
    // The rows are handed to the sheet directly; the store supplies just the stored lines. Two
    // categories from each side make the four rows expected below.
    ScheduleCMappingSheet sheet(store.get(), {row("a", "-1", QStringLiteral("Meals")), row("b", "-2", QStringLiteral("Software"))});

    QList<ShownRow> rows = shown(sheet);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(0).name, QStringLiteral("Software"));
    EXPECT_EQ(rows.at(0).detail, QStringLiteral("1 transactions · -$2.00"));
    EXPECT_TRUE(rows.at(0).suggested);
    // Captures the variable, not its contents, so after rows is assigned again the same lambda
    // searches the new reading. A name that isn't there gives an empty row with a null picker.
    const auto byName = [&](const QString &name) {
        for (const ShownRow &r : rows)
            if (r.name == name)
                return r;
        return ShownRow{};
    };
    EXPECT_FALSE(byName(QStringLiteral("Rent")).suggested);
    EXPECT_EQ(byName(QStringLiteral("Rent")).detail, QStringLiteral("0 transactions · $0.00"));
    EXPECT_EQ(byName(QStringLiteral("Rent")).picker->currentData().toString(), QStringLiteral("20b"));
    // A stored code that names no line: no mark, the suggestion in the picker.
    EXPECT_FALSE(byName(QStringLiteral("Odd")).suggested);
    EXPECT_EQ(byName(QStringLiteral("Odd")).picker->currentData().toString(),
              rawValue(suggestedTaxLine(QStringLiteral("Odd"))));

    // 27 lines and two dividers, after "6" and after "27a".
    QComboBox *picker = byName(QStringLiteral("Meals")).picker;
    // Dividers are entries too and take up an index: "6" is at 1 and the first divider at 2, "27a"
    // at 24 and the second divider at 25, and the last entry is 28.
    ASSERT_EQ(picker->count(), 29);
    EXPECT_EQ(picker->itemData(0).toString(), QStringLiteral("1"));
    EXPECT_EQ(picker->itemText(2), QString());
    EXPECT_EQ(picker->itemData(24).toString(), QStringLiteral("27a"));
    EXPECT_EQ(picker->itemText(25), QString());
    EXPECT_EQ(picker->itemData(28).toString(), QStringLiteral("none"));

    const int index = picker->findData(QStringLiteral("24b"));
    picker->setCurrentIndex(index);
    // Setting the index from code doesn't emit activated(), which Qt reserves for a choice by the
    // user, so the signal is sent by hand.
    Q_EMIT picker->activated(index);
    EXPECT_EQ(store->state().taxLines.value(QStringLiteral("Meals")), QStringLiteral("24b"));
    // The choice is written to disk at once, without a separate save.
    EXPECT_EQ(savedOnDisk(*store)->taxLines.value(QStringLiteral("Meals")), QStringLiteral("24b"));
    EXPECT_EQ(h.undoStack.count(), 1);
    EXPECT_EQ(h.undoStack.undoText(), QStringLiteral("Set Schedule C Line"));
    rows = shown(sheet);
    EXPECT_FALSE(byName(QStringLiteral("Meals")).suggested);

    h.undoStack.undo();
    // Undo removes the entry instead of leaving an empty code behind. That is why the suggestion
    // and its mark come back.
    EXPECT_FALSE(store->state().taxLines.contains(QStringLiteral("Meals")));
    rows = shown(sheet);
    EXPECT_TRUE(byName(QStringLiteral("Meals")).suggested);
}

// A name too long for its row gives way with "…" before the mark and the picker, and the picker
// keeps to the list's visible width, clear of the scroll bar.
TEST(ScheduleCMappingSheet, ALongCategoryNameIsShortenedAndThePickerStaysInSight)
{
    StoreHarness h;
    const auto store = storeWith(h, SavedState());
    const QString longName =
        u"Professional Development, Conferences, Continuing Education Courses and Certification Exam Fees"_qs;
    // The largest amount puts the long name at the top. The thirty small categories after it make
    // the list tall enough to need its scroll bar.
    QList<Row> rows{row("a", "-500", longName)};
    for (int i = 0; i < 30; ++i)
        rows << row(QByteArray::number(i).prepend("r").constData(), "-1", u"Category %1"_qs.arg(i));
    ScheduleCMappingSheet sheet(store.get(), rows);
    sheet.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(sheet.list()->verticalScrollBar()->isVisible());

    QWidget *first = sheet.list()->itemWidget(sheet.list()->item(0));
    ASSERT_EQ(sheet.list()->item(0)->data(Qt::UserRole).toString(), longName);
    auto *name = first->findChild<ElidedLabel *>(u"name"_qs);
    auto *suggested = first->findChild<QLabel *>(u"suggested"_qs);
    auto *picker = first->findChild<QComboBox *>(u"linePicker"_qs);
    ASSERT_TRUE(name && suggested && picker);
    EXPECT_TRUE(name->shownText().endsWith(u'…')) << name->shownText().toStdString();
    EXPECT_TRUE(name->shownText().startsWith(u"Professional"_qs));
    EXPECT_LE(name->geometry().right(), suggested->geometry().left());
    EXPECT_EQ(picker->width(), 330);
    QWidget *viewport = sheet.list()->viewport();
    // Maps the picker's right edge into the viewport, whose width leaves out the scroll bar, so an
    // edge within it is clear of the bar.
    EXPECT_LE(picker->mapTo(viewport, QPoint(picker->width(), 0)).x(), viewport->width());
}

TEST(ScheduleCMappingSheet, ConfirmingAllStoresTheListedSuggestionsAsOneStep)
{
    StoreHarness h;
    SavedState start;
    // A stored code, though one that names no line. Confirming suggestions must not overwrite it.
    start.taxLines.insert(QStringLiteral("Odd"), QStringLiteral("99"));
    const auto store = storeWith(h, start);
    QList<Row> rows;
    const QStringList categories{QStringLiteral("Software"), QStringLiteral("Advertising"), QStringLiteral("Insurance"),
                                 QStringLiteral("Office Supplies"), QStringLiteral("Uncategorized"),
                                 QStringLiteral("Groceries")};
    for (int i = 0; i < categories.size(); ++i)
        rows << row(QByteArray::number(i).constData(), "-3", categories.at(i));
    ScheduleCMappingSheet sheet(store.get(), rows);

    // The filter narrows what is confirmed.
    sheet.filterField()->setText(QStringLiteral("groc"));
    sheet.confirmAllSuggestions();
    // Groceries is the one category that contains "groc". QMap returns its keys sorted, so the
    // order here says nothing about the order of storing.
    EXPECT_EQ(store->state().taxLines.keys(), (QStringList{QStringLiteral("Groceries"), QStringLiteral("Odd")}));
    sheet.filterField()->clear();

    sheet.findChild<QPushButton *>(QStringLiteral("confirmAll"))->click();
    const SavedState after = store->state();
    // The six categories and Odd. Groceries was stored by the first press, so this press adds the
    // other five.
    EXPECT_EQ(after.taxLines.size(), 7);
    for (const QString &name : categories)
        EXPECT_EQ(after.taxLines.value(name), rawValue(suggestedTaxLine(name))) << name.toStdString();
    EXPECT_EQ(after.taxLines.value(QStringLiteral("Odd")), QStringLiteral("99"));
    EXPECT_EQ(savedOnDisk(*store)->taxLines, after.taxLines);
    for (const ShownRow &r : shown(sheet))
        EXPECT_FALSE(r.suggested) << r.name.toStdString();

    // Two presses, two steps; one Undo takes back all five of the second.
    EXPECT_EQ(h.undoStack.count(), 2);
    h.undoStack.undo();
    EXPECT_EQ(store->state().taxLines.keys(), (QStringList{QStringLiteral("Groceries"), QStringLiteral("Odd")}));
    EXPECT_EQ(savedOnDisk(*store)->taxLines, store->state().taxLines);

    // Runs only when the environment variable names an output path. Together with the undo above,
    // the undo here takes back both steps, so the picture shows the suggestions still open; the
    // redo afterwards restores the history the last check relies on.
    if (const QByteArray out = qgetenv("BRINDLEWICK_SHEET_PNG"); !out.isEmpty()) {
        sheet.filterField()->clear();
        h.undoStack.undo();
        sheet.show();
        // Called for its event processing, so the rows are up to date before the picture is taken;
        // the result is not needed.
        shown(sheet);
        sheet.grab().save(QString::fromLocal8Bit(out));
        h.undoStack.redo();
    }

    // Nothing left to confirm: no step.
    h.undoStack.redo();
    sheet.confirmAllSuggestions();
    // Both steps are in force again and each category has its line, so a further step would make
    // this 3.
    EXPECT_EQ(h.undoStack.count(), 2);
}
