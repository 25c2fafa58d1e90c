#pragma once

#include "kit/Decimal.h"
#include "store/Direction.h"
#include "store/ReportSource.h"

#include <QDate>
#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <atomic>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>

namespace bw {

// The choices a report is computed under (and ReportSource, which the Store keeps). Each case's
// raw value is at once its display title, its identifier and the text kept in the settings;
// reading a raw value back is exact (case and blanks count), so a stored value that was edited
// by hand reads as nothing.
enum class ReportKind {
    summary,
    category,
    merchant,
    overTime,
    categoryOverTime,
    account,
    incomeExpense,
    yearOverYear,
    largest,
    recurring,
    scheduleC,
};

enum class ChartStyle { bar, line, pie };
enum class ReportMeasure { spent, moneyIn, net };
enum class PeriodGrouping { month, quarter, year };

QString rawValue(ReportKind kind);
QString rawValue(ChartStyle style);
inline QString rawValue(ReportSource source) { return toString(source); }
QString rawValue(ReportMeasure measure);
QString rawValue(PeriodGrouping grouping);

// The name of the system symbol shown beside a report kind, and the sentence under its title.
QString icon(ReportKind kind);
QString blurb(ReportKind kind);

// Every case of a raw-valued enumeration, in declaration order (the order pickers list them).
template<typename E>
struct EnumCases;

template<>
struct EnumCases<ReportKind>
{
    using K = ReportKind;
    static constexpr std::array all{K::summary,       K::category,         K::merchant,
                                    K::overTime,      K::categoryOverTime, K::account,
                                    K::incomeExpense, K::yearOverYear,     K::largest,
                                    K::recurring,     K::scheduleC};
};
template<>
struct EnumCases<ChartStyle>
{
    static constexpr std::array all{ChartStyle::bar, ChartStyle::line, ChartStyle::pie};
};
template<>
struct EnumCases<ReportSource>
{
    static constexpr std::array all = allReportSources;
};
template<>
struct EnumCases<ReportMeasure>
{
    static constexpr std::array all{ReportMeasure::spent, ReportMeasure::moneyIn,
                                    ReportMeasure::net};
};
template<>
struct EnumCases<PeriodGrouping>
{
    static constexpr std::array all{PeriodGrouping::month, PeriodGrouping::quarter,
                                    PeriodGrouping::year};
};

template<typename E>
constexpr const auto &allCases()
{
    return EnumCases<E>::all;
}

template<typename E>
std::optional<E> fromRawValue(QStringView text)
{
    for (E value : EnumCases<E>::all) {
        if (rawValue(value) == text)
            return value;
    }
    return std::nullopt;
}

// What activating a report line leads back to in the transaction table.
class ReportDrill
{
public:
    // In this order; the position is part of the hash.
    enum class Kind { category, categories, merchant, account, period, transaction };

    static ReportDrill category(const QString &name);
    static ReportDrill categories(const QSet<QString> &names);
    static ReportDrill merchant(const QString &merchantKey);
    static ReportDrill account(const QString &accountName);
    // The first day of the period (midnight UTC) and how the period was formed.
    static ReportDrill period(QDate start, PeriodGrouping grouping);
    static ReportDrill transaction(const QString &transactionId);

    Kind kind() const { return m_kind; }
    // The text of the category, merchant, account and transaction cases; empty otherwise.
    const QString &text() const { return m_text; }
    // The names of the categories case; empty otherwise.
    QSet<QString> categoryNames() const
    {
        return QSet<QString>(m_names.cbegin(), m_names.cend());
    }
    // The period case's start and grouping; an invalid date and month otherwise.
    QDate periodStart() const { return m_date; }
    PeriodGrouping periodGrouping() const { return m_grouping; }

    bool operator==(const ReportDrill &other) const;
    friend size_t qHash(const ReportDrill &drill, size_t seed) noexcept;

private:
    explicit ReportDrill(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    QString m_text;
    QStringList m_names;   // sorted and without repeats, so that order never matters
    QDate m_date;
    PeriodGrouping m_grouping = PeriodGrouping::month;
};

size_t qHash(const ReportDrill &drill, size_t seed = 0) noexcept;

// One table cell: the text shown and, for a number column, the exact value it shows.
struct ReportCell
{
    QString text;
    std::optional<Decimal> number;

    ReportCell() = default;
    explicit ReportCell(QString text, std::optional<Decimal> number = std::nullopt)
        : text(std::move(text)), number(std::move(number))
    {
    }

    // The value as a percentage of the base, one decimal: "33.3%" carrying 33.3. The number is
    // read back from the text, so what is shown, copied and exported agree. A base of zero
    // gives an empty cell without a number; a share that is not a number (of a figure too
    // large to hold, or too large itself) reads "–" and carries the not-a-number value.
    static ReportCell percent(const Decimal &value, const Decimal &base);

    bool operator==(const ReportCell &other) const = default;
};

struct ReportColumn
{
    QString title;
    bool numeric = false;
    double width = 0;

    bool operator==(const ReportColumn &other) const = default;
};

// The identity of a line, figure or chart point: every one made is new, even with equal
// contents, so that views can tell a recomputed report from the last one. Unique within the run;
// a counter, since a report may make tens of thousands of lines on every keystroke.
struct ReportItemID
{
    quint64 value = next();

    bool isNull() const { return value == 0; }
    bool operator==(const ReportItemID &) const = default;

    // The first of `count` consecutive identities taken at once, for lines made later.
    static quint64 reserve(quint64 count)
    {
        return counter().fetch_add(count, std::memory_order_relaxed) + 1;
    }

private:
    static std::atomic<quint64> &counter()
    {
        static std::atomic<quint64> value{0};
        return value;
    }
    static quint64 next() { return reserve(1); }
};

struct ReportLine
{
    enum class Style { normal, section, total, detail };

    ReportItemID id{};
    QList<ReportCell> cells{};
    Style style = Style::normal;
    std::optional<ReportDrill> drill{};
    // The money direction set when the drill is followed; absent: the one matching the measure.
    std::optional<Direction> drillDirection{};
};

// Makes the lines of a long table when they are asked for. A list of every transaction would
// otherwise build, and later free, a line of five cells per row on every recomputation while
// the view shows a screenful of them. Must be safe to call from any thread and give the same
// line for the same position every time.
class ReportLineSource
{
public:
    virtual ~ReportLineSource() = default;
    virtual qsizetype count() const = 0;
    // The line at a position below count(); its id is replaced by the table's.
    virtual ReportLine line(qsizetype position) const = 0;
    virtual ReportLine::Style style(qsizetype position) const = 0;
};

// A table's lines, top to bottom: those a source makes on demand, if any, followed by those
// appended. Reading is like reading a list; a line, once made, keeps its identity and address
// in this list and in every copy of it (copies share what was made).
class ReportLines
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ReportLine;
        using difference_type = qsizetype;
        using pointer = const ReportLine *;
        using reference = const ReportLine &;

        const_iterator() = default;
        const_iterator(const ReportLines *lines, qsizetype position)
            : m_lines(lines), m_position(position)
        {
        }
        reference operator*() const { return m_lines->at(m_position); }
        pointer operator->() const { return &m_lines->at(m_position); }
        const_iterator &operator++()
        {
            ++m_position;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_position;
            return before;
        }
        bool operator==(const const_iterator &other) const
        {
            return m_position == other.m_position;
        }

    private:
        const ReportLines *m_lines = nullptr;
        qsizetype m_position = 0;
    };
    using iterator = const_iterator;
    using value_type = ReportLine;

    ReportLines() = default;
    ReportLines(QList<ReportLine> lines) : m_built(std::move(lines)) {}
    ReportLines(std::initializer_list<ReportLine> lines) : m_built(lines) {}
    // The source's lines first; lines appended later follow them.
    explicit ReportLines(std::shared_ptr<const ReportLineSource> source);

    qsizetype size() const { return madeCount() + m_built.size(); }
    qsizetype count() const { return size(); }
    qsizetype length() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    bool empty() const { return isEmpty(); }

    const ReportLine &at(qsizetype position) const;
    const ReportLine &operator[](qsizetype position) const { return at(position); }
    const ReportLine &first() const { return at(0); }
    const ReportLine &last() const { return at(size() - 1); }
    const ReportLine &constFirst() const { return first(); }
    const ReportLine &constLast() const { return last(); }
    // The style of a line without making it.
    ReportLine::Style styleAt(qsizetype position) const;
    // Copies of the lines from a position on; every line from there when length is negative.
    QList<ReportLine> mid(qsizetype position, qsizetype length = -1) const;
    QList<ReportLine> toList() const { return mid(0); }

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

    // Changing a line makes every line first, so that the change stays with this list alone.
    ReportLine &operator[](qsizetype position);
    ReportLine &first() { return (*this)[0]; }
    ReportLine &last() { return (*this)[size() - 1]; }
    void reserve(qsizetype capacity) { m_built.reserve(capacity - madeCount()); }
    void append(const ReportLine &line) { m_built.append(line); }
    void append(ReportLine &&line) { m_built.append(std::move(line)); }
    void push_back(const ReportLine &line) { append(line); }
    void push_back(ReportLine &&line) { append(std::move(line)); }
    ReportLine &emplaceBack() { return m_built.emplaceBack(); }

private:
    struct Made;

    qsizetype madeCount() const;
    // Turns the source's lines into appended ones and lets go of the source.
    void detach();

    std::shared_ptr<Made> m_made;
    QList<ReportLine> m_built;
};

struct ReportTable
{
    QList<ReportColumn> columns;
    ReportLines lines;
};

// One headline figure, already formatted.
struct ReportKPI
{
    ReportItemID id{};
    QString title{};
    QString value{};
};

struct ReportChartPoint
{
    ReportItemID id{};
    QString label{};  // the category on the chart's axis, or a pie slice's name
    QString series{};
    double value = 0;
};

struct ReportChart
{
    QList<ReportChartPoint> points;   // in the order the marks are drawn
    QStringList labels;               // the axis categories, first first
    QList<ChartStyle> styles;         // offered styles, the first the default
    bool stacked = false;
    bool horizontal = false;

    // The number of distinct series names; the chart view decides on a legend by it.
    int seriesCount() const;
    // The axis texts of the given labels: a label with a point whose value is not a number
    // (a figure too large to hold, which no mark can show) is followed by " (–)", so that its
    // missing mark does not read as nothing.
    QStringList shownLabels(const QStringList &labels) const;
    // The pie's slices, on screen and in print alike: positive values only (a not-a-number
    // value is no slice and adds to none), the nine largest by value, and one "All others"
    // slice, last, holding the rest and the engine's own "All others".
    QList<ReportChartPoint> pieSlices() const;
};

struct ReportOutput
{
    QList<ReportKPI> kpis;
    std::optional<ReportChart> chart;
    ReportTable table;
    std::optional<QString> note;
};

// The totals of a set of rows under the one sign rule of every report (ReportEngine::stats,
// which adds rows up through StatsSum).
struct ReportStats
{
    int count = 0;
    int outCount = 0;
    int inCount = 0;
    Decimal spent;
    Decimal moneyIn;
    Decimal net;

    // Field by field, counts included.
    ReportStats &operator+=(const ReportStats &other);

    // The figure a measure adds up.
    const Decimal &value(ReportMeasure measure) const;

    bool operator==(const ReportStats &other) const = default;
};

} // namespace bw
