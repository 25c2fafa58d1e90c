/*
 * Gives report choices their fixed texts and implements the values a report is built from: drills,
 * percentage cells, chart labels and slices, totals and table lines. A ReportLines list has two
 * parts, lines a source makes on demand, held in a Made object that copies share, followed by its
 * own appended lines. Reading goes through at(), which makes a block of lines when one of them is
 * first needed. Writing through operator[] first calls detach(), which turns everything into
 * appended lines so that other copies stay unchanged.
 */
#include "ReportModel.h"

#include "ReportText.h"
#include "store/Fmt.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace bw {

// fromRawValue() finds a kind by comparing these texts, so they must stay distinct, and rewording
// one makes a setting saved under the old text read as nothing.
QString rawValue(ReportKind kind)
{
    switch (kind) {
    case ReportKind::summary:
        return QStringLiteral("Summary");
    case ReportKind::category:
        return QStringLiteral("By Category");
    case ReportKind::merchant:
        return QStringLiteral("By Merchant");
    case ReportKind::overTime:
        return QStringLiteral("Over Time");
    case ReportKind::categoryOverTime:
        return QStringLiteral("Category Over Time");
    case ReportKind::account:
        return QStringLiteral("By Account");
    case ReportKind::incomeExpense:
        return QStringLiteral("Income vs. Expenses");
    case ReportKind::yearOverYear:
        return QStringLiteral("Year over Year");
    case ReportKind::largest:
        return QStringLiteral("Largest Transactions");
    case ReportKind::recurring:
        return QStringLiteral("Recurring Charges");
    case ReportKind::scheduleC:
        return QStringLiteral("Schedule C");
    }
    return {};
}

QString icon(ReportKind kind)
{
    switch (kind) {
    case ReportKind::summary:
        return QStringLiteral("rectangle.grid.2x2");
    case ReportKind::category:
        return QStringLiteral("tag");
    case ReportKind::merchant:
        return QStringLiteral("storefront");
    case ReportKind::overTime:
        return QStringLiteral("calendar");
    case ReportKind::categoryOverTime:
        return QStringLiteral("chart.bar.doc.horizontal");
    case ReportKind::account:
        return QStringLiteral("building.columns");
    case ReportKind::incomeExpense:
        return QStringLiteral("plus.forwardslash.minus");
    case ReportKind::yearOverYear:
        return QStringLiteral("arrow.left.arrow.right");
    case ReportKind::largest:
        return QStringLiteral("arrow.up.right.circle");
    case ReportKind::recurring:
        return QStringLiteral("repeat");
    case ReportKind::scheduleC:
        return QStringLiteral("doc.text");
    }
    return {};
}

QString blurb(ReportKind kind)
{
    switch (kind) {
    case ReportKind::summary:
        return QStringLiteral("Totals, monthly money in and out, and where the money went.");
    case ReportKind::category:
        return QStringLiteral("Totals for each category.");
    case ReportKind::merchant:
        return QStringLiteral("Totals for each merchant or payee.");
    case ReportKind::overTime:
        return QStringLiteral("Totals by month, quarter or year.");
    case ReportKind::categoryOverTime:
        return QStringLiteral("Each category, period by period.");
    case ReportKind::account:
        return QStringLiteral("Totals for each bank or card account.");
    case ReportKind::incomeExpense:
        return QStringLiteral("Income and expenses by category, and what's left (profit & loss).");
    case ReportKind::yearOverYear:
        return QStringLiteral("Each category compared across years.");
    case ReportKind::largest:
        return QStringLiteral("The biggest individual transactions.");
    case ReportKind::recurring:
        return QStringLiteral(
            "Merchants charged in 3 or more different months, such as subscriptions and bills.");
    case ReportKind::scheduleC:
        return QStringLiteral(
            "Income and expenses by IRS Schedule C line, for a business's tax return.");
    }
    return {};
}

QString rawValue(ChartStyle style)
{
    switch (style) {
    case ChartStyle::bar:
        return QStringLiteral("Bar");
    case ChartStyle::line:
        return QStringLiteral("Line");
    case ChartStyle::pie:
        return QStringLiteral("Pie");
    }
    return {};
}

// These texts also show up in reports: standardColumns() puts them after "% of " and namedChart()
// uses them as the series name.
QString rawValue(ReportMeasure measure)
{
    switch (measure) {
    case ReportMeasure::spent:
        return QStringLiteral("Spent");
    case ReportMeasure::moneyIn:
        return QStringLiteral("Money In");
    case ReportMeasure::net:
        return QStringLiteral("Net");
    }
    return {};
}

QString rawValue(PeriodGrouping grouping)
{
    switch (grouping) {
    case PeriodGrouping::month:
        return QStringLiteral("Month");
    case PeriodGrouping::quarter:
        return QStringLiteral("Quarter");
    case PeriodGrouping::year:
        return QStringLiteral("Year");
    }
    return {};
}

ReportDrill ReportDrill::category(const QString &name)
{
    ReportDrill d(Kind::category);
    d.m_text = name;
    return d;
}

ReportDrill ReportDrill::categories(const QSet<QString> &names)
{
    ReportDrill d(Kind::categories);
    d.m_names = QStringList(names.cbegin(), names.cend());
    // A QSet has no fixed iteration order; sorting makes equal sets give equal lists, which both
    // == and qHash() rely on.
    d.m_names.sort();
    return d;
}

ReportDrill ReportDrill::merchant(const QString &merchantKey)
{
    ReportDrill d(Kind::merchant);
    d.m_text = merchantKey;
    return d;
}

ReportDrill ReportDrill::account(const QString &accountName)
{
    ReportDrill d(Kind::account);
    d.m_text = accountName;
    return d;
}

ReportDrill ReportDrill::period(QDate start, PeriodGrouping grouping)
{
    ReportDrill d(Kind::period);
    d.m_date = start;
    d.m_grouping = grouping;
    return d;
}

ReportDrill ReportDrill::transaction(const QString &transactionId)
{
    ReportDrill d(Kind::transaction);
    d.m_text = transactionId;
    return d;
}

// Compares just the fields that the kind's factory fills. A new kind that keeps its value outside
// m_text needs its own case here and in qHash().
bool ReportDrill::operator==(const ReportDrill &other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::categories:
        return m_names == other.m_names;
    case Kind::period:
        return m_date == other.m_date && m_grouping == other.m_grouping;
    default:
        return m_text == other.m_text;
    }
}

// Must read the same fields as ==, or equal drills could land in different hash buckets. Mixing in
// the kind first lets a category and a merchant with the same text hash differently.
size_t qHash(const ReportDrill &drill, size_t seed) noexcept
{
    seed = qHash(int(drill.kind()), seed);
    switch (drill.kind()) {
    case ReportDrill::Kind::categories:
        return qHash(drill.m_names, seed);
    case ReportDrill::Kind::period:
        return qHashMulti(seed, drill.periodStart(), rawValue(drill.periodGrouping()));
    default:
        return qHash(drill.text(), seed);
    }
}

ReportCell ReportCell::percent(const Decimal &value, const Decimal &base)
{
    // Checked before the division, so a share of nothing is blank instead of not-a-number.
    if (base.isZero())
        return ReportCell(QString());
    const Decimal share = value / base * Decimal(100);
    // A share of a figure that cannot be held, or of one that is too large to hold, is no
    // figure either: it is marked, not left blank like a share of nothing.
    if (share.isNaN())
        return ReportCell(Fmt::noFigure(), share);
    const double q = share.toDouble();
    const QString digits = ReportText::oneDecimal(q);
    const std::optional<Decimal> number = Decimal::fromString(digits);
    // When the digits are missing or cannot be read back, the cell stays blank, so it never shows
    // a text without the matching number.
    if (digits.isEmpty() || !number)
        return ReportCell(QString());
    return ReportCell(digits + u'%', number);
}

// Points without a series name share the empty one and count as a single series; a chart without
// points gives 0.
int ReportChart::seriesCount() const
{
    QSet<QString> names;
    for (const ReportChartPoint &p : points)
        names.insert(p.series);
    return int(names.size());
}

// One not-a-number point is enough to mark its label, even when another series has a drawable
// value there. The result keeps the length and order of the labels given.
QStringList ReportChart::shownLabels(const QStringList &labels) const
{
    QSet<QString> unheld;
    for (const ReportChartPoint &p : points) {
        if (std::isnan(p.value))
            unheld.insert(p.label);
    }
    if (unheld.isEmpty())
        return labels;
    QStringList shown;
    shown.reserve(labels.size());
    for (const QString &label : labels)
        shown.append(unheld.contains(label) ? label + QStringLiteral(" (") + Fmt::noFigure() + u')' : label);
    return shown;
}

QList<ReportChartPoint> ReportChart::pieSlices() const
{
    // Must match the label ReportEngine::namedChart() gives its remainder point; otherwise the
    // remainder would be ranked as an ordinary slice.
    const QString allOthers = QStringLiteral("All others");
    double others = 0;
    QList<ReportChartPoint> rest;
    for (const ReportChartPoint &p : points) {
        // Written so that a not-a-number value fails too: it has no share of a circle, and in
        // the "All others" sum it would turn that slice into not-a-number as well.
        if (!(p.value > 0))
            continue;
        // The engine's remainder stays out of the ranking, so it cannot take one of the nine
        // places however large it is.
        if (p.label == allOthers)
            others += p.value;
        else
            rest << p;
    }
    // Not-a-number values are already gone, so a plain > is a valid order here; equal values keep
    // the order of the points.
    std::stable_sort(rest.begin(), rest.end(),
                     [](const ReportChartPoint &a, const ReportChartPoint &b) { return a.value > b.value; });
    double extra = 0;
    // With twelve named slices, nine stay and the last three are added to `extra`. If those come
    // to 30 and the engine's remainder is 50, the closing slice is 80.
    if (rest.size() >= 10) {
        for (qsizetype i = 9; i < rest.size(); ++i)
            extra += rest.at(i).value;
        rest.resize(9);
    }
    // Skipped when nothing is left over, so nine or fewer slices without an engine remainder get
    // no empty "All others".
    if (others + extra > 0) {
        ReportChartPoint last;
        last.label = allOthers;
        last.value = others + extra;
        rest << last;
    }
    return rest;
}

// Net is added as it stands, not worked out again from the other two. namedChart() uses this to
// fold the totals past its limit into one.
ReportStats &ReportStats::operator+=(const ReportStats &other)
{
    count += other.count;
    outCount += other.outCount;
    inCount += other.inCount;
    spent += other.spent;
    moneyIn += other.moneyIn;
    net += other.net;
    return *this;
}

// Returns a reference into this object, so it must not be kept longer than the stats it came from.
const Decimal &ReportStats::value(ReportMeasure measure) const
{
    switch (measure) {
    case ReportMeasure::moneyIn:
        return moneyIn;
    case ReportMeasure::net:
        return net;
    case ReportMeasure::spent:
        break;
    }
    return spent;
}

// ---- lines made on demand ---------------------------------------------------------------------

namespace {

// Lines are made a block at a time: a view asks for neighbours, an export for all in order.
constexpr qsizetype blockSize = 128;

} // namespace

// The on-demand part of a list, shared by its copies. The source, count and first id are set once
// in the ReportLines constructor; after that only `blocks` changes, and only under the mutex.
struct ReportLines::Made
{
    std::shared_ptr<const ReportLineSource> source;
    qsizetype count = 0;
    quint64 firstId = 0;
    std::mutex mutex;
    // A made block never moves or changes, so references into it stay good.
    std::vector<std::unique_ptr<const std::vector<ReportLine>>> blocks;

    // Finds the block, makes it if needed, and returns a reference that stays good after the lock
    // is released, for as long as this object lives. Position 300 is in block 2, which starts at
    // 256, at index 44.
    const ReportLine &at(qsizetype position)
    {
        const size_t b = size_t(position / blockSize);
        // Held while the source makes the lines, so two threads cannot make the same block twice.
        // The source's line() must therefore not read from this list, as the mutex cannot be
        // locked again by the same thread.
        std::lock_guard lock(mutex);
        if (!blocks[b]) {
            auto block = std::make_unique<std::vector<ReportLine>>();
            const qsizetype start = qsizetype(b) * blockSize;
            // The last block may be short: with 300 lines, block 2 ends at 300, not 384.
            const qsizetype end = std::min(count, start + blockSize);
            block->reserve(size_t(end - start));
            for (qsizetype p = start; p < end; ++p) {
                ReportLine &line = block->emplace_back(source->line(p));
                // The id follows from the position, so a line gets the same one whatever order the
                // blocks are made in.
                line.id = ReportItemID{firstId + quint64(p)};
            }
            // Stored only once complete: if the source throws partway, the slot stays empty and
            // the next read tries again.
            blocks[b] = std::move(block);
        }
        return (*blocks[b])[size_t(position % blockSize)];
    }
};

// Makes no lines yet. A null or empty source leaves m_made unset, and the list then behaves like
// one with appended lines only. The count is read once here, so the source must keep to it.
ReportLines::ReportLines(std::shared_ptr<const ReportLineSource> source)
{
    const qsizetype count = source ? source->count() : 0;
    if (count <= 0)
        return;
    m_made = std::make_shared<Made>();
    m_made->source = std::move(source);
    m_made->count = count;
    // Takes all the ids at once. If 10 was the last one given out, 300 lines get 11 to 310, and
    // ids taken later start at 311.
    m_made->firstId = ReportItemID::reserve(quint64(count));
    // Rounds up so that a partly filled last block has a slot: 300 lines give 427 / 128 = 3.
    m_made->blocks.resize(size_t((count + blockSize - 1) / blockSize));
}

qsizetype ReportLines::madeCount() const
{
    return m_made ? m_made->count : 0;
}

// Positions count through both parts: with 300 on-demand lines, position 305 is m_built[5]. A
// reference into the appended part can be invalidated by a later append, unlike one into a made
// block.
const ReportLine &ReportLines::at(qsizetype position) const
{
    Q_ASSERT(position >= 0 && position < size());
    const qsizetype made = madeCount();
    if (position < made)
        return m_made->at(position);
    return m_built.at(position - made);
}

ReportLine::Style ReportLines::styleAt(qsizetype position) const
{
    const qsizetype made = madeCount();
    // Goes straight to the source, without the lock and without making a block, so the source's
    // style() must agree with the style of the line it makes.
    if (position < made)
        return m_made->source->style(position);
    return m_built.at(position - made).style;
}

// Out-of-range requests are cut to the list: with 10 lines, mid(8, 5) gives two and mid(12) gives
// none. Every on-demand line in the range is made, along with the rest of its block, and the
// copies keep their ids.
QList<ReportLine> ReportLines::mid(qsizetype position, qsizetype length) const
{
    const qsizetype total = size();
    position = std::clamp<qsizetype>(position, 0, total);
    const qsizetype end = length < 0 ? total : std::min(total, position + length);
    QList<ReportLine> out;
    out.reserve(end - position);
    for (qsizetype p = position; p < end; ++p)
        out.append(at(p));
    return out;
}

// A list that is not const picks this overload even for plain reading, and so makes every line;
// at() avoids that. After detach() all lines are in m_built, so the position needs no adjusting.
ReportLine &ReportLines::operator[](qsizetype position)
{
    detach();
    return m_built[position];
}

void ReportLines::detach()
{
    if (!m_made)
        return;
    // Copied while m_made is still set, since mid() reads through it. The appended lines follow,
    // so positions and ids do not change.
    QList<ReportLine> all = mid(0, m_made->count);
    all.append(m_built);
    m_built = std::move(all);
    // Lets go of this list's share only; other copies keep the made blocks. If this was the last
    // owner, references obtained earlier from at() into those blocks are no longer valid.
    m_made.reset();
}

} // namespace bw
