#include "FilterBar.h"

#include "app/widgets/FlowLayout.h"
#include "app/widgets/SegmentedPicker.h"
#include "app/widgets/Style.h"

#include "store/PeriodLabel.h"
#include "store/Store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTimeZone>

namespace bw {

namespace {

QDate utcDay(const QDateTime &instant)
{
    return instant.toTimeZone(QTimeZone::utc()).date();
}

// The user's short date with the whole year: "3/5/2024" rather than "3/5/24", so that a typed
// year is never guessed.
QString dayFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

QDateEdit *datePicker(const QString &objectName, const QString &label, QWidget *parent)
{
    auto *picker = new QDateEdit(parent);
    picker->setObjectName(objectName);
    picker->setAccessibleName(label);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(dayFormat());
    // The range of days QDate can show; the store keeps whatever is picked.
    picker->setMinimumDate(QDate(100, 1, 1));
    picker->setMaximumDate(QDate(9999, 12, 31));
    return picker;
}

} // namespace

FilterBar::FilterBar(Store *store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("filterBar"));
    // Not fixed in height: a fixed height is the one-line height, and a second line would be cut.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // The items stay at the leading edge, 14 points apart; in a window too narrow for one line
    // the later ones move to a second line rather than being cut.
    auto *row = new FlowLayout(this, 14, 6);
    row->setContentsMargins(14, 9, 14, 9);

    QStringList directions;
    for (Direction direction : allDirections)
        directions << toString(direction);
    m_direction = new SegmentedPicker(QStringLiteral("Direction"), directions, this);
    m_direction->setObjectName(QStringLiteral("directionPicker"));
    m_direction->setToolTip(QString());
    m_direction->setFixedWidth(260);
    connect(m_direction, &SegmentedPicker::activated, this,
            [this](int index) { m_store->setDirection(allDirections.at(index)); });
    row->addWidget(m_direction);

    // "Dates" and its pop-up share the 230 points.
    auto *periodBox = new QWidget(this);
    periodBox->setFixedWidth(230);
    auto *periodRow = new QHBoxLayout(periodBox);
    periodRow->setContentsMargins(0, 0, 0, 0);
    periodRow->setSpacing(6);
    auto *periodLabel = new QLabel(QStringLiteral("Dates"), periodBox);
    m_period = new QComboBox(periodBox);
    m_period->setObjectName(QStringLiteral("periodPicker"));
    m_period->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_period->setMaxVisibleItems(24);
    periodLabel->setBuddy(m_period);
    periodRow->addWidget(periodLabel);
    periodRow->addWidget(m_period, 1);
    connect(m_period, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_store->setPeriod(m_period->itemText(index));
    });
    row->addWidget(periodBox);

    // The custom range's two days and the word between them move as one.
    m_range = new QWidget(this);
    m_range->setObjectName(QStringLiteral("customRange"));
    auto *rangeRow = new QHBoxLayout(m_range);
    rangeRow->setContentsMargins(0, 0, 0, 0);
    rangeRow->setSpacing(14);
    m_from = datePicker(QStringLiteral("fromPicker"), QStringLiteral("From"), m_range);
    connect(m_from, &QDateEdit::dateChanged, this, [this](QDate day) {
        if (day.isValid() && day != utcDay(m_store->customFrom()))
            m_store->setCustomFrom(QDateTime(day, QTime(0, 0), QTimeZone::utc()));
    });
    rangeRow->addWidget(m_from, 0, Qt::AlignVCenter);
    m_toWord = new QLabel(QStringLiteral("to"), m_range);
    m_toWord->setObjectName(QStringLiteral("toWord"));
    Style::makeSecondary(m_toWord);
    rangeRow->addWidget(m_toWord, 0, Qt::AlignVCenter);
    m_to = datePicker(QStringLiteral("toPicker"), QStringLiteral("To"), m_range);
    connect(m_to, &QDateEdit::dateChanged, this, [this](QDate day) {
        if (day.isValid() && day != utcDay(m_store->customTo()))
            m_store->setCustomTo(QDateTime(day, QTime(0, 0), QTimeZone::utc()));
    });
    rangeRow->addWidget(m_to, 0, Qt::AlignVCenter);
    row->addWidget(m_range);

    m_hideTransfers = new QCheckBox(QStringLiteral("Hide transfers between my accounts"), this);
    m_hideTransfers->setObjectName(QStringLiteral("transferSwitch"));
    m_hideTransfers->setToolTip(
        QStringLiteral("Hides 'Home Banking Transfer' moves between your own shares so they don't double-count"));
    connect(m_hideTransfers, &QCheckBox::toggled, this, [this](bool on) { m_store->setHideOwnTransfers(on); });
    row->addWidget(m_hideTransfers);

    // Each control follows its own property at once; the period labels follow the
    // transactions, which one operation may change several times over, so once it is done.
    connect(store, &Store::directionChanged, this, &FilterBar::syncDirection);
    connect(store, &Store::periodChanged, this, &FilterBar::syncPeriod);
    connect(store, &Store::customFromChanged, this, &FilterBar::syncCustomRange);
    connect(store, &Store::customToChanged, this, &FilterBar::syncCustomRange);
    connect(store, &Store::hideOwnTransfersChanged, this, &FilterBar::syncTransfers);
    connect(store, &Store::stateChanged, this, [this] { m_periodsRefresh.schedule(); });
    syncDirection();
    syncCustomRange();
    syncTransfers();
    refreshNow();
}

void FilterBar::refreshNow()
{
    const QStringList labels = m_store->periods();
    QStringList shown;
    shown.reserve(m_period->count());
    for (int i = 0; i < m_period->count(); ++i)
        shown << m_period->itemText(i);
    if (shown != labels) {
        const QSignalBlocker block(m_period);
        m_period->clear();
        m_period->addItems(labels);
    }
    syncPeriod();
}

void FilterBar::syncDirection()
{
    const auto at = std::find(allDirections.begin(), allDirections.end(), m_store->direction());
    m_direction->setCurrentIndex(int(at - allDirections.begin()));
}

void FilterBar::syncPeriod()
{
    const QString &period = m_store->period();
    {
        // A period the workspace no longer offers (its transactions are gone) shows as no
        // choice rather than as another one.
        const QSignalBlocker block(m_period);
        m_period->setCurrentIndex(m_period->findText(period, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    const bool custom = period == PeriodLabel::customRange;
    m_from->setVisible(custom);
    m_toWord->setVisible(custom);
    m_to->setVisible(custom);
    m_range->setVisible(custom);
}

void FilterBar::syncCustomRange()
{
    const QSignalBlocker blockFrom(m_from);
    const QSignalBlocker blockTo(m_to);
    m_from->setDate(utcDay(m_store->customFrom()));
    m_to->setDate(utcDay(m_store->customTo()));
}

void FilterBar::syncTransfers()
{
    const QSignalBlocker block(m_hideTransfers);
    m_hideTransfers->setChecked(m_store->hideOwnTransfers());
}

} // namespace bw
