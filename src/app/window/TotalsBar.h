#pragma once

#include "app/widgets/DeferredRefresh.h"

#include "kit/Decimal.h"
#include "store/Row.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QFrame;
class QLabel;
class QPushButton;

namespace bw {

class ElidedLabel;
class Store;
class TransactionSelection;

// One figure of the totals bar: a caption over a value. A tile with an amount copies it when
// clicked; one without reacts to nothing. An amount is always shown whole; a name (the account
// scope) may give way with an ellipsis.
class TotalsTile final : public QWidget
{
    Q_OBJECT

public:
    enum class Value { Whole, Elided };

    explicit TotalsTile(const QString &objectName, Value kind = Value::Whole, QWidget *parent = nullptr);

    QString title() const;
    QString value() const;
    // The value as drawn at the tile's width.
    QString shownValue() const;
    const std::optional<Decimal> &amount() const { return m_amount; }
    void set(const QString &title, const QString &value, const std::optional<Decimal> &amount = std::nullopt);

Q_SIGNALS:
    void copyRequested(const bw::Decimal &amount);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_title;
    // One of the two, by the kind of value.
    QLabel *m_value = nullptr;
    ElidedLabel *m_elidedValue = nullptr;
    std::optional<Decimal> m_amount;
};

// The strip under the detail column's content: the account scope, how many rows the filters let
// through, what they spent (net of card refunds) or what went out and came in, the sum of the
// selected shown rows, and the checked total with its buttons. Every amount copies as plain
// decimal text with one click, and the bar shows the window's note about the last copy.
//
// The note is the window's, bound both ways: the window hands it in with setCopiedNote(), and
// the bar sets it after its own copies and says so with copiedNoteChanged().
//
// In a narrow column the notes and the account name give way first; amounts and buttons are
// never cut: the bar takes a second line (and the checked section stacks its buttons under its
// total) instead, so its width never pushes the columns beside it.
class TotalsBar final : public QWidget
{
    Q_OBJECT

public:
    TotalsBar(Store *store, TransactionSelection *selection, QWidget *parent = nullptr);

    // What went out (the sizes of the negative amounts) and what came in (the positive ones).
    static Decimal moneyOut(const QList<Row> &rows);
    static Decimal moneyIn(const QList<Row> &rows);

    // "after 1 refund of $5.00", "after 2 refunds of $12.50".
    static QString refundNote(qsizetype count, const Decimal &sum);

    const std::optional<QString> &copiedNote() const { return m_copiedNote; }
    void setCopiedNote(const std::optional<QString> &note);

    // Puts the amount on the clipboard as plain decimal text and notes it.
    void copyAmount(const Decimal &amount);

    // Takes up pending changes of the store and the selection now.
    void refreshNow();

Q_SIGNALS:
    void copiedNoteChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:

    Store *m_store;
    TransactionSelection *m_selection;
    std::optional<QString> m_copiedNote;
    DeferredRefresh m_refresh{this, [this] { refreshNow(); }};

    TotalsTile *m_account;
    TotalsTile *m_showing;
    TotalsTile *m_totalSpent;
    ElidedLabel *m_refunds;
    TotalsTile *m_moneyOut;
    TotalsTile *m_moneyIn;
    TotalsTile *m_net;
    ElidedLabel *m_note;
    TotalsTile *m_selected;

    // The checked section: nothing checked…
    QWidget *m_uncheckedForm;
    QPushButton *m_checkAllShownAlone;
    // …or one or more checked.
    QWidget *m_checkedForm;
    QWidget *m_checkedStack;
    QLabel *m_checkedTitle;
    QLabel *m_checkedTotal;
    QPushButton *m_copyChecked;
    QPushButton *m_checkAllShown;
    QPushButton *m_uncheckAll;
};

} // namespace bw
