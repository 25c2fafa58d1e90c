#pragma once

#include "kit/Categorizer.h"
#include "kit/Decimal.h"

#include <QFrame>
#include <QRect>
#include <QList>
#include <QPointer>

class QLabel;
class QVBoxLayout;

namespace bw {

class Store;
struct SavedState;

// What one rule of the rules editor would catch in the current workspace, before the rules are
// saved: its matches by merchant, how many a rule above it takes first and how many are set by
// hand. Shown as a popover; reads the store and changes nothing.
class RuleTestView final : public QFrame
{
    Q_OBJECT

public:
    // One merchant line of the result.
    struct Group
    {
        QString name;            // the merchant key
        int count = 0;
        Decimal total;           // money out negative
        int takenEarlier = 0;    // how many a rule above also matches
        int overridden = 0;      // how many have a category set by hand
    };

    struct Analysis
    {
        int count = 0;           // matched transactions
        int earlier = 0;         // distinct matched transactions a rule above takes first
        QList<Group> groups;     // largest count first
    };

    static constexpr int maxGroupRows = 80;

    RuleTestView(Store *store, CategoryRule rule, QList<CategoryRule> earlier, QWidget *parent = nullptr);

    // Internal transfers never reach a keyword rule, so they are left out of the pool. Each rule
    // above is matched only against the tested rule's matches, not the whole workspace.
    static Analysis analyze(const SavedState &state, const CategoryRule &rule, const QList<CategoryRule> &earlier);
    static QString note(const Group &group);
    static QString headline(const QString &category, int count);

    // Where the popover of the given size goes (global coordinates). `row` is what it must leave
    // in sight: the rule's row with its buttons, and the list's scroll bar beside it. On the
    // trailing side of that, level with the button; where the screen has no room there, below or
    // above the row, ending at the button's trailing edge; never over the row.
    static QPoint placement(const QRect &anchor, const QRect &row, const QSize &size, const QRect &screen,
                            bool rightToLeft);
    // Opens as a popover beside the anchor (the row's test button) by placement(); `row` as there.
    void popUp(QWidget *anchor, const QRect &row);

    const CategoryRule &rule() const { return m_rule; }
    const QList<CategoryRule> &earlierRules() const { return m_earlier; }

private:
    void rebuild();

    QPointer<Store> m_store;
    CategoryRule m_rule;
    QList<CategoryRule> m_earlier;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_layout = nullptr;
};

} // namespace bw
