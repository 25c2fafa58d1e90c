#pragma once

#include "app/widgets/DeferredRefresh.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;

namespace bw {

class SegmentedPicker;
class Store;

// The row of filters at the top of the detail column: money direction, period (with the two
// days of a custom range while "Custom Range" is chosen) and whether transfers between the
// user's own accounts are hidden. Every control shows its store property and writes it the
// moment the user changes it; the bar keeps nothing of its own.
//
// The date pickers edit calendar days, and the store reads its custom range as UTC days: a
// picker shows the UTC day of the store's value and writes the picked day at midnight UTC, so
// the day picked is the day filtered on, whatever the user's time zone.
class FilterBar final : public QWidget
{
    Q_OBJECT

public:
    explicit FilterBar(Store *store, QWidget *parent = nullptr);

    SegmentedPicker *directionPicker() const { return m_direction; }
    QComboBox *periodPicker() const { return m_period; }
    QDateEdit *fromPicker() const { return m_from; }
    QDateEdit *toPicker() const { return m_to; }
    QCheckBox *transferSwitch() const { return m_hideTransfers; }

    // Takes up pending changes of the store's transactions (the period labels) now.
    void refreshNow();

private:
    void syncDirection();
    void syncPeriod();
    void syncCustomRange();
    void syncTransfers();

    Store *m_store;
    DeferredRefresh m_periodsRefresh{this, [this] { refreshNow(); }};

    SegmentedPicker *m_direction;
    QComboBox *m_period;
    QDateEdit *m_from;
    QLabel *m_toWord;
    QDateEdit *m_to;
    QWidget *m_range;
    QCheckBox *m_hideTransfers;
};

} // namespace bw
