#include "TableScenario.h"
#include "WholeWidgets.h"

#include "app/widgets/EdgeFlowLayout.h"
#include "app/widgets/ElidedLabel.h"
#include "app/widgets/Style.h"
#include "app/window/TotalsBar.h"
#include "support/AppTesting.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::testing;

namespace {

struct TotalsScenario : TableScenario
{
    QWidget window;
    TotalsBar *bar = nullptr;

    explicit TotalsScenario(SavedState state, Direction direction = Direction::Out) : TableScenario(std::move(state))
    {
        store->setDirection(direction);
        bar = new TotalsBar(store.get(), selection.get(), &window);
        window.resize(1400, 80);
        bar->setGeometry(0, 0, 1400, bar->sizeHint().height());
        window.show();
        settle();
    }

    TotalsTile *tile(const char *name) const { return bar->findChild<TotalsTile *>(QString::fromLatin1(name)); }
    QLabel *label(const char *name) const { return bar->findChild<QLabel *>(QString::fromLatin1(name)); }
    // The notes give way with an ellipsis; text() is the whole of one.
    ElidedLabel *note(const char *name) const { return bar->findChild<ElidedLabel *>(QString::fromLatin1(name)); }
    QPushButton *button(const char *name) const { return bar->findChild<QPushButton *>(QString::fromLatin1(name)); }
    bool shows(const char *name) const
    {
        QWidget *child = bar->findChild<QWidget *>(QString::fromLatin1(name));
        return child && child->isVisibleTo(bar);
    }
    // The amount tiles shown, left to right.
    QStringList amountTiles() const
    {
        QStringList shown;
        for (const char *name : {"totalSpentTile", "moneyOutTile", "moneyInTile", "netTile"}) {
            if (shows(name))
                shown << tile(name)->title() + u'=' + tile(name)->value();
        }
        return shown;
    }
    void click(QWidget *widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settle();
    }
};

// A card refund: money back that counts as spending given back.
Transaction refund(const char *id, const char *amount)
{
    Transaction t = txn(id, QDate(2024, 3, 10), amount, QStringLiteral("TARGET"));
    t.type = QStringLiteral("Credit Voucher");
    return t;
}

SavedState withRefunds(QList<Transaction> transactions)
{
    SavedState state;
    state.transactions = std::move(transactions);
    for (const Transaction &t : std::as_const(state.transactions))
        state.overrides.insert(t.id, QStringLiteral("Shopping"));
    return state;
}

SavedState mixed()
{
    return withRefunds({
        txn("a", QDate(2024, 3, 1), "-12.50", QStringLiteral("MAVERIK")),
        txn("b", QDate(2024, 3, 2), "-50.00", QStringLiteral("SINCLAIR")),
        txn("c", QDate(2024, 4, 3), "20.25", QStringLiteral("PAYROLL")),
    });
}

} // namespace

TEST(TotalsBar, RowSums)
{
    const QList<Row> rows = {Row(txn("a", {}, "-12.50", u"A"_qs), {}, {}), Row(txn("b", {}, "0", u"B"_qs), {}, {}),
                             Row(txn("c", {}, "20.25", u"C"_qs), {}, {}), Row(txn("d", {}, "-0.5", u"D"_qs), {}, {})};
    EXPECT_EQ(TotalsBar::moneyOut(rows), money("13"));
    EXPECT_EQ(TotalsBar::moneyIn(rows), money("20.25"));
    EXPECT_EQ(TotalsBar::moneyOut({}), money("0"));
}

TEST(TotalsBar, RefundNoteTakesTheSingularForOne)
{
    EXPECT_EQ(TotalsBar::refundNote(1, money("5")), u"after 1 refund of $5.00"_qs);
    EXPECT_EQ(TotalsBar::refundNote(2, money("1234.5")), u"after 2 refunds of $1,234.50"_qs);
    EXPECT_EQ(TotalsBar::refundNote(11, money("0.1")), u"after 11 refunds of $0.10"_qs);
}

TEST(TotalsBar, MoneyOutShowsTheSpendingNetOfRefunds)
{
    TotalsScenario s(withRefunds({
        txn("a", QDate(2024, 3, 1), "-12.50", QStringLiteral("MAVERIK")),
        txn("b", QDate(2024, 3, 2), "-1000.00", QStringLiteral("SINCLAIR")),
        refund("r1", "2.50"),
    }));
    EXPECT_EQ(s.tile("accountTile")->title(), u"Account"_qs);
    EXPECT_EQ(s.tile("accountTile")->value(), u"All Accounts"_qs);
    EXPECT_EQ(s.tile("showingTile")->title(), u"Showing"_qs);
    EXPECT_EQ(s.tile("showingTile")->value(), u"3"_qs);
    EXPECT_EQ(s.amountTiles(), QStringList{u"Total Spent=$1,010.00"_qs});
    ASSERT_TRUE(s.shows("refundNote"));
    EXPECT_EQ(s.note("refundNote")->text(), u"after 1 refund of $2.50"_qs);

    // No refund among the shown rows: no note, and the total is what went out.
    s.store->setSearch(u"maverik"_qs);
    settle();
    EXPECT_FALSE(s.shows("refundNote"));
    EXPECT_EQ(s.tile("showingTile")->value(), u"1"_qs);
    EXPECT_EQ(s.amountTiles(), QStringList{u"Total Spent=$12.50"_qs});

    // The scope follows the institution.
    s.store->setSearch(QString());
    s.store->setInstitution(u"MACU"_qs);
    settle();
    EXPECT_EQ(s.tile("accountTile")->value(), u"All MACU Accounts"_qs);
}

TEST(TotalsBar, OtherDirectionsShowOnlyTheSumsThatAreThere)
{
    TotalsScenario s(mixed(), Direction::Both);
    EXPECT_EQ(s.amountTiles(), (QStringList{u"Money Out=$62.50"_qs, u"Money In=$20.25"_qs, u"Net=-$42.25"_qs}));
    EXPECT_FALSE(s.shows("refundNote"));

    // Only money out shown: no "Net" without both sums.
    s.store->setPeriod(u"2024 – March"_qs);
    settle();
    EXPECT_EQ(s.amountTiles(), QStringList{u"Money Out=$62.50"_qs});

    s.store->setPeriod(u"All Dates"_qs);
    s.store->setDirection(Direction::Inflow);
    settle();
    EXPECT_EQ(s.amountTiles(), QStringList{u"Money In=$20.25"_qs});

    // Nothing shown at all: no amount tile.
    s.store->setSearch(u"nothing like it"_qs);
    settle();
    EXPECT_EQ(s.amountTiles(), QStringList());
    EXPECT_EQ(s.tile("showingTile")->value(), u"0"_qs);
}

TEST(TotalsBar, SelectedCountsOnlyShownRowsAndShowsTheMagnitude)
{
    TotalsScenario s(mixed(), Direction::Both);
    s.selection->setIds(ids({"a"}));
    settle();
    EXPECT_FALSE(s.shows("selectedTile"));

    s.selection->setIds(ids({"a", "b", "c"}));
    settle();
    ASSERT_TRUE(s.shows("selectedTile"));
    EXPECT_EQ(s.tile("selectedTile")->title(), u"Selected (3)"_qs);
    EXPECT_EQ(s.tile("selectedTile")->value(), u"$42.25"_qs);

    // The window prunes its selection later; the bar already counts only what is shown.
    s.store->setSearch(u"maverik,sinclair"_qs);
    s.bar->refreshNow();
    EXPECT_EQ(s.tile("selectedTile")->title(), u"Selected (2)"_qs);
    EXPECT_EQ(s.tile("selectedTile")->value(), u"$62.50"_qs);

    s.click(s.tile("selectedTile"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"62.5"_qs);
    EXPECT_EQ(s.bar->copiedNote(), u"Copied 62.5 to clipboard"_qs);
}

TEST(TotalsBar, ClickingAnAmountCopiesItAndNotesIt)
{
    TotalsScenario s(mixed(), Direction::Both);
    QSignalSpy noteChanged(s.bar, &TotalsBar::copiedNoteChanged);
    EXPECT_FALSE(s.shows("copiedNote"));
    EXPECT_EQ(s.tile("netTile")->toolTip(), u"Click to copy this amount"_qs);
    EXPECT_TRUE(s.tile("accountTile")->toolTip().isEmpty());

    QGuiApplication::clipboard()->setText(u"before"_qs);
    s.click(s.tile("accountTile"));
    s.click(s.tile("showingTile"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"before"_qs);
    EXPECT_EQ(noteChanged.count(), 0);

    // Plain decimal text, the sign kept where the figure has one.
    s.click(s.tile("netTile"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"-42.25"_qs);
    EXPECT_EQ(s.bar->copiedNote(), u"Copied -42.25 to clipboard"_qs);
    EXPECT_EQ(noteChanged.count(), 1);
    ASSERT_TRUE(s.shows("copiedNote"));
    EXPECT_EQ(s.note("copiedNote")->text(), u"Copied -42.25 to clipboard"_qs);

    s.click(s.tile("moneyOutTile"));
    EXPECT_EQ(s.note("copiedNote")->text(), u"Copied 62.5 to clipboard"_qs);

    // A note the window sets is shown in the same place.
    s.bar->setCopiedNote(u"Copied 3"_qs);
    EXPECT_EQ(s.note("copiedNote")->text(), u"Copied 3"_qs);
}

TEST(TotalsBar, CheckedSectionCountsHiddenCheckedRows)
{
    TotalsScenario s(mixed(), Direction::Out);
    ASSERT_TRUE(s.shows("nothingChecked"));
    EXPECT_FALSE(s.shows("someChecked"));
    EXPECT_TRUE(s.button("checkAllShownAlone")->isEnabled());

    // Check All Shown checks the two money-out rows only.
    s.button("checkAllShownAlone")->click();
    settle();
    EXPECT_EQ(s.checked(), ids({"a", "b"}));
    EXPECT_EQ(s.harness.undoStack.undoText(), u"Check"_qs);
    ASSERT_TRUE(s.shows("someChecked"));
    EXPECT_EQ(s.label("checkedTitle")->text(), u"Checked (2)"_qs);
    EXPECT_EQ(s.label("checkedTotal")->text(), u"$62.50"_qs);
    EXPECT_TRUE(s.label("checkedTitle")->parentWidget()->toolTip().isEmpty());

    // Filters hide one checked row: it still counts, and says so.
    s.store->setSearch(u"sinclair"_qs);
    settle();
    EXPECT_EQ(s.label("checkedTitle")->text(), u"Checked (2) · 1 not shown"_qs);
    EXPECT_EQ(s.label("checkedTitle")->parentWidget()->toolTip(),
              u"Some checked transactions are hidden by your current filters or search, but are still counted."_qs);
    EXPECT_EQ(s.label("checkedTotal")->text(), u"$62.50"_qs);

    s.button("copyChecked")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"62.5"_qs);
    EXPECT_EQ(s.bar->copiedNote(), u"Copied 62.5 to clipboard"_qs);

    // Uncheck All takes the hidden one too.
    s.button("uncheckAll")->click();
    settle();
    EXPECT_TRUE(s.checked().isEmpty());
    EXPECT_EQ(s.harness.undoStack.undoText(), u"Uncheck"_qs);
    EXPECT_TRUE(s.shows("nothingChecked"));
}

TEST(TotalsBar, CheckAllShownWithNothingShown)
{
    TotalsScenario s(mixed(), Direction::Out);
    s.store->setSearch(u"nothing like it"_qs);
    settle();
    EXPECT_FALSE(s.button("checkAllShownAlone")->isEnabled());

    // With checked rows it stays enabled, checks nothing, and is still one undo step.
    s.store->setChecked(ids({"c"}), true);
    settle();
    ASSERT_TRUE(s.shows("someChecked"));
    EXPECT_EQ(s.label("checkedTitle")->text(), u"Checked (1) · 1 not shown"_qs);
    EXPECT_EQ(s.label("checkedTotal")->text(), u"$20.25"_qs);
    EXPECT_TRUE(s.button("checkAllShown")->isEnabled());
    const int steps = s.undoSteps();
    s.button("checkAllShown")->click();
    settle();
    EXPECT_EQ(s.checked(), ids({"c"}));
    EXPECT_EQ(s.undoSteps(), steps + 1);
    EXPECT_EQ(s.harness.undoStack.undoText(), u"Check"_qs);
}

namespace {
// Past the exact range, so not a number.
Decimal notANumber() { return money("99999999999999999999999999999999999999") * money("10"); }
} // namespace

TEST(TotalsBar, SharesTheWindowsCopiedNote)
{
    AppHarness h;
    Application &app = h.start();
    MainWindow *window = app.newMainWindow();
    processEvents();
    auto *bar = window->findChild<TotalsBar *>(u"totalsBar"_qs);
    ASSERT_NE(bar, nullptr);

    window->copy(u"12.5"_qs);
    EXPECT_EQ(bar->copiedNote(), u"Copied 12.5"_qs);

    bar->copyAmount(money("-3.10"));
    EXPECT_EQ(window->copiedNote(), u"Copied -3.1 to clipboard"_qs);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"-3.1"_qs);

    // A total that could not be computed has no figure to copy.
    bar->copyAmount(notANumber());
    EXPECT_EQ(window->copiedNote(), u"Copied -3.1 to clipboard"_qs);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"-3.1"_qs);
}

// Everything the bar can show at once, with a long account name, in a column from wide to the
// narrowest the window allows: amounts and buttons are never cut and never overlap; the notes
// and the account name give way with an ellipsis, and the bar takes more lines (in a column's
// layout, at the height it asks for) rather than cut anything.
TEST(TotalsBar, NarrowColumnCutsNoAmountOrButton)
{
    const QString account = u"Sampheckir Jordan Sampasey Joint Checking 3205"_qs;
    SavedState state = withRefunds({
        txn("a", QDate(2024, 3, 1), "-45912.50", u"MAVERIK"_qs, account),
        txn("b", QDate(2024, 3, 2), "-1000.00", u"SINCLAIR"_qs, account),
        txn("c", QDate(2024, 3, 3), "-77.10", u"SMITHS"_qs, account),
    });
    for (int i = 0; i < 7; ++i) {
        Transaction t = refund(QStringLiteral("r%1").arg(i).toLatin1().constData(), "1.25");
        t.account = account;
        state.transactions.append(t);
    }
    for (const Transaction &t : std::as_const(state.transactions))
        state.overrides.insert(t.id, u"Shopping"_qs);
    TotalsScenario s(state, Direction::Out);
    s.store->setAccount(account);
    s.store->setChecked(ids({"a", "b", "c"}), true);
    s.store->setSearch(u"maverik,sinclair,target"_qs);   // one checked row hidden
    s.selection->setIds(ids({"a", "b"}));
    s.bar->setCopiedNote(u"Copied 45912.5 to clipboard"_qs);
    settle();
    ASSERT_TRUE(s.shows("refundNote") && s.shows("copiedNote") && s.shows("selectedTile") && s.shows("someChecked"));
    ASSERT_EQ(s.label("checkedTitle")->text(), u"Checked (3) · 1 not shown"_qs);

    // The bar in a column as the window lays it out, under content that takes the rest.
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *content = new QWidget(&column);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(content, 1);
    layout->addWidget(s.bar);
    column.show();
    auto *flow = dynamic_cast<EdgeFlowLayout *>(s.bar->layout());
    ASSERT_NE(flow, nullptr);

    for (int width : {1600, 900, 700, 560, 420, 360}) {
        column.resize(width, 500);
        settle();
        layout->activate();
        const std::string where = std::to_string(width);
        EXPECT_GE(s.bar->height(), s.bar->heightForWidth(width)) << where;
        EXPECT_TRUE(column.rect().contains(boxIn(s.bar, &column))) << where;
        expectNothingCut(s.bar, where);
        expectNoOverlap(s.bar, where);
        for (const char *amount : {"totalSpentTile", "selectedTile"}) {
            EXPECT_EQ(s.tile(amount)->shownValue(), s.tile(amount)->value()) << where << " " << amount;
            EXPECT_FALSE(s.tile(amount)->shownValue().contains(u'…')) << where << " " << amount;
        }
        if (width == 1600) {
            EXPECT_EQ(flow->lineCount(width), 1);
            EXPECT_EQ(s.tile("accountTile")->shownValue(), account);
            EXPECT_EQ(s.note("refundNote")->shownText(), u"after 7 refunds of $8.75"_qs);
            EXPECT_EQ(s.note("copiedNote")->shownText(), u"Copied 45912.5 to clipboard"_qs);
        }
    }
    // At the narrowest the name gives way, and the bar has taken more lines.
    EXPECT_TRUE(s.tile("accountTile")->shownValue().endsWith(u'…')) << s.tile("accountTile")->shownValue().toStdString();
    EXPECT_EQ(s.tile("accountTile")->value(), account);
    EXPECT_GE(flow->lineCount(360), 2);
}

// A text laid out at the width it asks for is shown whole, in every font the bars use: the width
// must cover the text's fractional advance, not only its rounded one.
TEST(ElidedLabel, ShowsTheWholeTextAtItsOwnWidth)
{
    const QStringList texts = {u"Copied 459123.45 to clipboard"_qs, u"after 7 refunds of $1,234.50"_qs,
                               u"Sampheckir Jordan Sampasey Joint Checking 3205"_qs, u"COMBINED TOTAL · ALL ACCOUNTS"_qs,
                               u"Hardware & Building Supplies"_qs, u"Il1 WWW mmm …"_qs};
    for (const QFont &font : {Style::captionFont(), Style::calloutFont(), Style::titleFont(3, QFont::DemiBold), QFont()}) {
        for (const QString &text : texts) {
            ElidedLabel label(text, Qt::ElideRight);
            label.setFont(font);
            label.resize(label.sizeHint());
            EXPECT_EQ(label.shownText(), text) << font.toString().toStdString();
            label.resize(label.sizeHint().width() - 2, label.height());
            EXPECT_TRUE(label.shownText().endsWith(u'…')) << text.toStdString();
        }
    }
}

// Checking the first row (or unchecking the last) changes which form the checked section
// shows; the bar keeps its height, so the table above it neither moves nor repaints whole.
TEST(TotalsBar, KeepsItsHeightWhenTheFirstRowIsChecked)
{
    TotalsScenario s(withRefunds({txn("a", QDate(2024, 3, 1), "-12.50", u"MAVERIK"_qs),
                                  txn("b", QDate(2024, 3, 2), "-8.00", u"SINCLAIR"_qs)}),
                     Direction::Out);
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget(&column);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(content, 1);
    layout->addWidget(s.bar);
    column.resize(1280, 600);
    column.show();
    settle();
    ASSERT_TRUE(s.shows("nothingChecked"));
    const int height = s.bar->height();

    s.store->setChecked(ids({"a"}), true);
    settle();
    ASSERT_TRUE(s.shows("someChecked"));
    EXPECT_EQ(s.bar->height(), height);
    s.store->setChecked(ids({"a"}), false);
    settle();
    EXPECT_EQ(s.bar->height(), height);
}
