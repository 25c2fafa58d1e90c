/*
 * Drives the rule editing dialog through its own controls and checks what reaches the store. A
 * test builds a store from a saved state, opens an editor on it, changes rows by typing, clicking
 * or moving, and then saves or cancels. The rows are a working copy: the store's rules stay as
 * they were until a save, which replaces the list in one undo step. Several tests run the event
 * loop between a click and the checks, so that queued work on the list or the popover is finished.
 * Later tests cover the popover that tries out a rule, opening from the main window, field heights
 * and the wheel.
 */
#include "app/sheets/RulesEditor.h"

#include "store/SavedState.h"

#include "support/AppTesting.h"
#include "support/StoreScenario.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

// A rule without its id. Saving gives the stored rules new ids, so a comparison that included them
// would fail even where category, keywords and order are right.
struct Texts
{
    QString category;
    QStringList keywords;
    bool operator==(const Texts &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Texts.
// A failed check then prints "Coffee: STARBUCKS|PEETS", where the bar shows at which point one
// keyword ends and the next begins.
void PrintTo(const Texts &t, std::ostream *os)
{
    *os << t.category.toStdString() << ": " << t.keywords.join(u'|').toStdString();
}

// Keeps the order of the rules, so comparing two results also checks which rule comes before
// which.
QList<Texts> texts(const QList<CategoryRule> &rules)
{
    QList<Texts> list;
    for (const CategoryRule &r : rules)
        list.append({r.category, r.keywords});
    return list;
}

// Reads the editor's rows, not the widgets. Tests pair it with rowControls() to see that the list
// on screen follows the rows.
QStringList categories(const RulesEditor &editor)
{
    QStringList list;
    for (const auto &row : editor.rows())
        list << row.category;
    return list;
}

// Members are destroyed in reverse order, so the store goes before the harness it was built with.
// Keep h declared first.
struct EditorFixture
{
    StoreHarness h;
    std::unique_ptr<Store> store;

    explicit EditorFixture(QList<CategoryRule> rules, QList<Transaction> transactions = {})
    {
        SavedState state;
        state.rules = std::move(rules);
        state.transactions = std::move(transactions);
        store = storeWith(h, std::move(state));
    }
};

// The first two rules overlap on purpose: a transaction named "STARBUCKS CAFE" matches both, so
// their order decides its category. The third has no keywords, to show that such a rule is still
// kept.
const QList<CategoryRule> coffeeAndFood{CategoryRule(u"Coffee"_qs, {u"STARBUCKS"_qs, u"PEETS"_qs}),
                                        CategoryRule(u"Food"_qs, {u"CAFE"_qs, u"GROCER"_qs}),
                                        CategoryRule(u"Empty"_qs, {})};

} // namespace

TEST(RulesEditor, LoadsTheWorkspaceRulesIntoRowsWithOwnIds)
{
    EditorFixture f(coffeeAndFood);
    RulesEditor editor(f.store.get());
    // An assertion that stops the test, because the lines below index rows that would not exist in
    // a shorter list.
    ASSERT_EQ(editor.rows().size(), 3);
    EXPECT_EQ(editor.rows().at(0).keywords, u"STARBUCKS, PEETS"_qs);
    EXPECT_EQ(editor.rows().at(2).keywords, QString());
    // A row has an id of its own from the moment it is loaded; it is not the id of the stored rule
    // it came from.
    EXPECT_NE(editor.rows().at(0).id, f.store->state().rules.at(0).id);
    EXPECT_NE(editor.rows().at(0).id, editor.rows().at(1).id);
    ASSERT_EQ(editor.list()->count(), 3);
    EXPECT_EQ(editor.rowControls(1).category->text(), u"Food"_qs);
    EXPECT_EQ(editor.rowControls(1).keywords->toPlainText(), u"CAFE, GROCER"_qs);
    EXPECT_EQ(editor.rowControls(1).category->placeholderText(), u"Category"_qs);
    EXPECT_EQ(editor.rowControls(1).keywords->placeholderText(), u"Keywords, comma separated"_qs);
    EXPECT_EQ(editor.rowControls(1).test->toolTip(), u"See which transactions these keywords match"_qs);
    EXPECT_EQ(editor.size(), QSize(860, 620));
}

TEST(RulesEditor, ParseTrimsBlanksAndDropsEmptyKeywords)
{
    struct Case { const char *category, *keywords, *wantCategory; QStringList want; };
    // The first keywords text splits at its five commas into six pieces, of which four are blank;
    // trimming the other two leaves STARBUCKS and PEETS. The second shows that repeats and
    // differences in case are kept as typed, and the last that a blank category comes out empty
    // while its keywords survive.
    const Case cases[] = {
        {" \tCoffee ", ",, STARBUCKS ,\tPEETS,, ", "Coffee", {u"STARBUCKS"_qs, u"PEETS"_qs}},
        {"Food", "WHOLE FOODS, whole foods,WHOLE FOODS", "Food", {u"WHOLE FOODS"_qs, u"whole foods"_qs, u"WHOLE FOODS"_qs}},
        {"Lines", "A\nB, C", "Lines", {u"A\nB"_qs, u"C"_qs}},   // a line break is no separator
        {"\nNew\n", " , ,", "\nNew\n", {}},                     // nor is it trimmed
        {"   ", "CAFE", "", {u"CAFE"_qs}},
    };
    for (const Case &c : cases) {
        const CategoryRule rule = RulesEditor::parse({QUuid::createUuid(), QString::fromUtf8(c.category),
                                                      QString::fromUtf8(c.keywords)});
        EXPECT_EQ(rule.category, QString::fromUtf8(c.wantCategory)) << c.category;
        EXPECT_EQ(rule.keywords, c.want) << c.keywords;
        EXPECT_FALSE(rule.id.isNull());
    }
    const RulesEditor::EditableRule row{QUuid::createUuid(), u"A"_qs, u"B"_qs};
    // Parsing the same row twice gives two different ids, so a parsed rule can't be traced back to
    // its row by id.
    EXPECT_NE(RulesEditor::parse(row).id, RulesEditor::parse(row).id);
}

TEST(RulesEditor, TypedEditsAreSavedAsOneUndoStepDroppingBlankCategories)
{
    EditorFixture f(coffeeAndFood, {txn("t1", QDate(2024, 3, 1), "-4", u"STARBUCKS CAFE"_qs)});
    RulesEditor editor(f.store.get());
    editor.rowControls(0).keywords->setPlainText(u"STARBUCKS ,PEETS,,  BLUE BOTTLE"_qs);
    editor.rowControls(1).category->setText(u"  "_qs);   // blank: dropped, keywords and all
    editor.rowControls(2).keywords->setPlainText(u" , ,"_qs);
    // Counted before the save, so the check below measures the step that saving adds, whatever the
    // stack already held.
    const int steps = bw::testing::StoreAccess::undoStack(*f.store)->count();

    editor.saveButton()->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    // Coffee comes back trimmed and without the blank piece, and Food is gone with its keywords.
    // Empty stays although " , ," holds no keyword: a blank category drops a rule, a missing
    // keyword does not.
    EXPECT_EQ(texts(f.store->state().rules),
              (QList<Texts>{{u"Coffee"_qs, {u"STARBUCKS"_qs, u"PEETS"_qs, u"BLUE BOTTLE"_qs}}, {u"Empty"_qs, {}}}));
    EXPECT_EQ(bw::testing::StoreAccess::undoStack(*f.store)->count(), steps + 1);
    EXPECT_EQ(bw::testing::StoreAccess::undoStack(*f.store)->undoText(), u"Edit Category Rules"_qs);
    // A rule without keywords can match nothing by them, yet its category is still among those the
    // store offers.
    EXPECT_TRUE(f.store->allCategories().contains(u"Empty"_qs));

    // Loaded back with exactly ", " between keywords.
    RulesEditor again(f.store.get());
    EXPECT_EQ(again.rows().at(0).keywords, u"STARBUCKS, PEETS, BLUE BOTTLE"_qs);

    // One undo brings back the three rules together, including the dropped Food and the old
    // keywords of Coffee.
    bw::testing::StoreAccess::undoStack(*f.store)->undo();
    EXPECT_EQ(texts(f.store->state().rules), texts(coffeeAndFood));
}

TEST(RulesEditor, SavingWithoutChangesStillStepsAndRenewsIds)
{
    EditorFixture f(coffeeAndFood);
    // A copy by value: it keeps the old ids while the store's list is replaced by the save.
    const QList<CategoryRule> before = f.store->state().rules;
    const int steps = bw::testing::StoreAccess::undoStack(*f.store)->count();
    RulesEditor editor(f.store.get());
    editor.save();
    EXPECT_EQ(bw::testing::StoreAccess::undoStack(*f.store)->count(), steps + 1);
    EXPECT_EQ(texts(f.store->state().rules), texts(before));
    // The texts are equal but the ids are not, so code that holds a rule id from before a save
    // can't look the rule up by it afterwards.
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_NE(f.store->state().rules.at(i).id, before.at(i).id);
}

TEST(RulesEditor, AddRuleDeleteAndCancel)
{
    EditorFixture f(coffeeAndFood);
    const QList<CategoryRule> before = f.store->state().rules;
    RulesEditor editor(f.store.get());
    editor.addButton()->click();
    // A new rule goes to the top, which moves the others down by one: Food, loaded at index 1, is
    // at index 2 for the deletion below.
    EXPECT_EQ(categories(editor), (QStringList{u"New Category"_qs, u"Coffee"_qs, u"Food"_qs, u"Empty"_qs}));
    EXPECT_EQ(editor.rowControls(0).category->text(), u"New Category"_qs);

    editor.rowControls(2).remove->click();
    // Lets work queued by the click finish before the list and the controls are read again.
    processEvents();
    EXPECT_EQ(categories(editor), (QStringList{u"New Category"_qs, u"Coffee"_qs, u"Empty"_qs}));
    EXPECT_EQ(editor.list()->count(), 3);
    // Controls are addressed by the current position: after Food is removed, index 2 means Empty,
    // in the rows and on screen alike.
    EXPECT_EQ(editor.rowControls(2).category->text(), u"Empty"_qs);
    EXPECT_EQ(f.store->state().rules, before);   // nothing stored while editing

    editor.cancelButton()->click();
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    EXPECT_EQ(f.store->state().rules, before);
}

TEST(RulesEditor, AddRuleThenSaveStoresItFirstWithoutKeywords)
{
    EditorFixture f(coffeeAndFood);
    RulesEditor editor(f.store.get());
    editor.addRule();
    editor.save();
    // Three loaded rules and the added one. It stops the test here, since first() below needs a
    // list that isn't empty.
    ASSERT_EQ(f.store->state().rules.size(), 4);
    EXPECT_EQ(texts(f.store->state().rules).first(), (Texts{u"New Category"_qs, {}}));
}

TEST(RulesEditor, DeletingEveryRowStoresAnEmptyList)
{
    EditorFixture f(coffeeAndFood);
    RulesEditor editor(f.store.get());
    // Row 0 is fetched afresh on each pass, because after a deletion the same index names the next
    // rule and its own button. Three passes empty this list; the loop ends only if a click really
    // removes a row.
    while (!editor.rows().isEmpty()) {
        editor.rowControls(0).remove->click();
        processEvents();
    }
    editor.save();
    // An empty list is a valid result of saving; the default rules don't take its place.
    EXPECT_TRUE(f.store->state().rules.isEmpty());
}

TEST(RulesEditor, ResetToDefaultsReplacesRowsButStoresOnlyOnSave)
{
    EditorFixture f(coffeeAndFood);
    {
        // The first editor lives in its own block, so it is gone before the second one opens on
        // the same store.
        RulesEditor editor(f.store.get());
        editor.resetButton()->click();
        EXPECT_EQ(editor.rows().size(), Categorizer::defaultRules().size());
        editor.cancelButton()->click();
        EXPECT_EQ(texts(f.store->state().rules), texts(coffeeAndFood));
    }
    RulesEditor editor(f.store.get());
    editor.resetToDefaults();
    editor.save();
    // The number is written out on purpose: the comparison below would still hold if the default
    // rules themselves changed, and this line would not.
    EXPECT_EQ(f.store->state().rules.size(), 18);
    EXPECT_EQ(texts(f.store->state().rules), texts(Categorizer::defaultRules()));
}

TEST(RulesEditor, MovingRowsKeepsTheirOrderAndDecidesWhichRuleWins)
{
    struct Case { QList<int> sources; int destination; const char *order; };
    // The destination is a gap counted before anything is taken out, and the moved rows keep their
    // order. For sources 0 and 3 with destination 2, A and D leave BC; one of them stood above the
    // gap, so they go in at 2 - 1 = 1, giving BADC. Moving row 1 to gap 1 or 2 changes nothing, as
    // both gaps touch the row itself.
    const Case cases[] = {
        {{0}, 4, "BCDA"}, {{3}, 0, "DABC"}, {{1}, 1, "ABCD"}, {{1}, 2, "ABCD"},
        {{0, 2}, 4, "BDAC"}, {{1, 3}, 0, "BDAC"}, {{0, 3}, 2, "BADC"},
    };
    for (const Case &c : cases) {
        // One-letter categories let the joined names be compared with a plain string such as
        // "BCDA".
        EditorFixture f({CategoryRule(u"A"_qs, {}), CategoryRule(u"B"_qs, {}), CategoryRule(u"C"_qs, {}),
                         CategoryRule(u"D"_qs, {})});
        RulesEditor editor(f.store.get());
        editor.moveRows(c.sources, c.destination);
        EXPECT_EQ(categories(editor).join(QString()), QString::fromLatin1(c.order)) << c.destination;
        EXPECT_EQ(editor.rowControls(0).category->text(), QString(QChar(c.order[0])));
    }

    // A move reported by the list itself (a drag) moves the rows the same way.
    EditorFixture f(coffeeAndFood, {txn("t1", QDate(2024, 3, 1), "-4", u"STARBUCKS CAFE"_qs)});
    // The transaction matches STARBUCKS and CAFE, and the earlier rule wins. That is Coffee here
    // and Food after the move has been saved.
    EXPECT_EQ(f.store->rows().at(0).category, u"Coffee"_qs);
    RulesEditor editor(f.store.get());
    // Moves Food in front of Coffee in the list's own model, without calling moveRows(). The rows
    // must follow, or the save would store the old order.
    ASSERT_TRUE(editor.list()->model()->moveRow(QModelIndex(), 1, QModelIndex(), 0));
    processEvents();
    EXPECT_EQ(categories(editor), (QStringList{u"Food"_qs, u"Coffee"_qs, u"Empty"_qs}));
    EXPECT_EQ(editor.rowControls(0).category->text(), u"Food"_qs);
    editor.save();
    EXPECT_EQ(f.store->rows().at(0).category, u"Food"_qs);
}

TEST(RulesEditor, TesterGetsTheRowsRuleAndEveryRowAboveAsTyped)
{
    EditorFixture f(coffeeAndFood, {txn("t1", QDate(2024, 3, 1), "-4", u"STARBUCKS CAFE"_qs)});
    RulesEditor editor(f.store.get());
    editor.show();
    editor.rowControls(0).category->setText(u"  "_qs);   // blank, still an earlier rule
    editor.rowControls(0).keywords->setPlainText(u"STARBUCKS , X"_qs);
    editor.rowControls(1).keywords->setPlainText(u"CAFE,  GROCER ,"_qs);

    editor.rowControls(0).test->click();
    ASSERT_NE(editor.tester(), nullptr);
    // The tested row is remembered by its id, not its index. The value is optional, and an empty
    // one compares unequal to any id, so this also checks that a test is running.
    EXPECT_EQ(editor.testing(), editor.rows().at(0).id);
    // Nothing stands above row 0, so no earlier rule can take a transaction from it.
    EXPECT_TRUE(editor.tester()->earlierRules().isEmpty());
    EXPECT_TRUE(editor.tester()->isVisible());
    // Escape closes the popover and nothing is tested any more.
    QTest::keyClick(editor.tester(), Qt::Key_Escape);
    processEvents();
    EXPECT_EQ(editor.tester(), nullptr);
    EXPECT_FALSE(editor.testing().has_value());

    editor.rowControls(1).test->click();
    processEvents();
    ASSERT_NE(editor.tester(), nullptr);
    EXPECT_EQ(editor.testing(), editor.rows().at(1).id);
    EXPECT_EQ(texts({editor.tester()->rule()}), (QList<Texts>{{u"Food"_qs, {u"CAFE"_qs, u"GROCER"_qs}}}));
    // The row above is passed on although its category is blank and a save would drop it. It is
    // parsed like the tested row, so "STARBUCKS , X" becomes two keywords. The Empty rule below
    // the tested row is left out.
    EXPECT_EQ(texts(editor.tester()->earlierRules()), (QList<Texts>{{u""_qs, {u"STARBUCKS"_qs, u"X"_qs}}}));
    // The popover leaves the tested row's delete button and the list's trailing edge, where its
    // scroll bar stands, uncovered.
    const QRect popover = editor.tester()->frameGeometry();
    const QToolButton *remove = editor.rowControls(1).remove;
    // The popover's frame is in screen coordinates, so the button and the list edge are mapped to
    // the screen before they are compared with it.
    EXPECT_FALSE(popover.intersects(QRect(remove->mapToGlobal(QPoint(0, 0)), remove->size())));
    const int barWidth = editor.list()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_FALSE(popover.intersects(QRect(editor.list()->mapToGlobal(QPoint(editor.list()->width() - barWidth, 0)),
                                          QSize(barWidth, editor.list()->height()))));
    const QLabel *earlier = editor.tester()->findChild<QLabel *>(u"earlierLine"_qs);
    ASSERT_NE(earlier, nullptr);
    // The single transaction matches CAFE in the tested row, but also STARBUCKS in the row above,
    // which therefore gets it: one of one.
    EXPECT_EQ(earlier->text(), u"1 of them go to a rule higher in the list instead."_qs);

    editor.tester()->close();
    processEvents();
    EXPECT_FALSE(editor.testing().has_value());
    // Closing the popover ends the test of the rule, not the editing.
    EXPECT_TRUE(editor.isVisible());
}

TEST(RulesEditor, OpensFromTheWindowAndClosesOnCancel)
{
    AppHarness h;
    Application &app = h.start();
    MainWindow *window = app.newMainWindow();
    processEvents();
    window->setShowRules(true);
    processEvents();
    // The cast gives null for a sheet of another type as well as for none, so the assertion below
    // covers both.
    auto *editor = qobject_cast<RulesEditor *>(window->rulesSheet());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->rows().size(), app.store().state().rules.size());
    editor->cancelButton()->click();
    processEvents();
    // Cancelling in the sheet has to reach the window too: its flag goes back to false and it no
    // longer holds the sheet.
    EXPECT_FALSE(window->showRules());
    EXPECT_EQ(window->rulesSheet(), nullptr);
}

TEST(RulesEditor, KeywordsFieldGrowsFromOneToFourLines)
{
    EditorFixture f(coffeeAndFood);
    RulesEditor editor(f.store.get());
    editor.show();
    processEvents();
    QPlainTextEdit *keywords = editor.rowControls(0).keywords;
    keywords->setPlainText(u"A"_qs);
    const int one = keywords->height();
    keywords->setPlainText(u"A,\nB,\nC,\nD"_qs);
    const int four = keywords->height();
    keywords->setPlainText(u"A,\nB,\nC,\nD,\nE,\nF"_qs);
    // Four lines are three line spacings taller than one. Asking for more than two leaves room for
    // rounding and still fails a field that stops at three lines.
    EXPECT_GT(four, one + 2 * keywords->fontMetrics().lineSpacing());
    // Six lines get the height of four; from there on the field scrolls.
    EXPECT_EQ(keywords->height(), four);
    // The list item has to grow with its field, or the row would cut the field off.
    EXPECT_GE(editor.list()->item(0)->sizeHint().height(), four);
}

// The wheel over a keyword field scrolls the list of rules, never the keywords inside the field,
// also in a field long enough to scroll on its own.
TEST(RulesEditor, TheWheelScrollsTheListNotTheKeywordFields)
{
    QList<CategoryRule> rules = Categorizer::defaultRules();
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << u"KEYWORD%1"_qs.arg(i);
    // Put in front, so row 0 is the field that can scroll by itself and row 1 is an ordinary
    // default rule.
    rules.prepend(CategoryRule(u"Long"_qs, many));
    EditorFixture f(rules);
    RulesEditor editor(f.store.get());
    editor.show();
    processEvents();
    QScrollBar *listBar = editor.list()->verticalScrollBar();
    // Without a list taller than its view, the wheel could not move it and the checks below would
    // fail for the wrong reason.
    ASSERT_GT(listBar->maximum(), 0);

    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        // Back to the top, since the pass before left the list scrolled.
        listBar->setValue(0);
        QPlainTextEdit *keywords = editor.rowControls(row).keywords;
        QWidget *viewport = keywords->viewport();
        const QPointF at = QRectF(viewport->rect()).center();
        // An angle delta of -120 is one notch of an ordinary wheel, turned towards the user, which
        // scrolls down.
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // Sent to the viewport because that is the widget under the pointer in a scroll area.
        // sendEvent() returns after delivery, so the positions can be read at once.
        QCoreApplication::sendEvent(viewport, &wheel);
        EXPECT_GT(listBar->value(), 0);
        EXPECT_EQ(keywords->verticalScrollBar()->value(), 0);
    }
    // The long field does scroll on its own (by its scroll bar): it is not too short to tell.
    EXPECT_GT(editor.rowControls(0).keywords->verticalScrollBar()->maximum(), 0);
}
