#pragma once

#include "app/widgets/DeferredRefresh.h"

#include <QString>
#include <QWidget>

class QLabel;
class QMenu;
class QPushButton;

namespace bw {

class Store;
class TransactionSelection;

// The strip above the transaction table while rows are selected: the count and the size of
// their sum, Check and Uncheck, Set Category, an always-categorize rule when the rows share one
// merchant key, a hint on selecting, Chart and Deselect. It shows itself while the window's
// selection holds an id and hides itself otherwise.
//
// The bar takes the widest of its layouts that fits its width: the always-categorize menu
// titled with the (shortened) key or as "Always Categorize…", with or without the hint; Chart
// and Deselect stay at the right end.
class SelectionBar final : public QWidget
{
    Q_OBJECT

public:
    SelectionBar(Store *store, TransactionSelection *selection, QWidget *parent = nullptr);

    // The key as the menu title shows it: whole up to 22 characters, else its first 21 and "…",
    // counting what a reader sees as one character (a base letter with its marks, an emoji
    // sequence) as one, and never cutting inside one.
    static QString shortKey(const QString &merchantKey);
    // "Ctrl+click / Shift+click to select several · Ctrl+A all · Space = check", in the key
    // names of the platform ("⌘-click / ⇧-click … ⌘A all" on macOS).
    static QString hintText();
    // "Ctrl+click" ("⌘-click" on macOS): clicking with a modifier, as the hint names it.
    static QString clickWith(Qt::KeyboardModifier modifier);
    // The title of the button that charts the selected rows.
    static QString chartButtonTitle() { return QStringLiteral("Chart"); }

    // Takes up pending changes of the selection and the store now.
    void refreshNow();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // "＋ New Category…" for the selection, or for the merchant key as a rule.
    void newCategoryRequested(const QSet<QString> &ids);
    void merchantCategoryRequested(const QString &merchantKey);
    // "Chart": the reports now cover the selected transactions; show the reports pane.
    void chartRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Layout
    {
        QWidget *always = nullptr;   // the always-categorize button shown, if any
        bool hint = false;
        int width = 0;
    };

    void placeItems();
    QList<Layout> layouts() const;
    int itemWidth(QWidget *item) const;

    Store *m_store;
    TransactionSelection *m_selection;
    QString m_merchantKey;   // the one key of the selected rows; empty when they have several
    bool m_showCheck = true;     // not every selected row is checked
    bool m_showUncheck = false;  // some selected row is checked
    DeferredRefresh m_refresh{this, [this] { refreshNow(); }};

    QLabel *m_icon;
    QLabel *m_count;
    QLabel *m_sum;
    QPushButton *m_check;
    QPushButton *m_uncheck;
    QPushButton *m_setCategory;
    QPushButton *m_alwaysLong;
    QPushButton *m_alwaysShort;
    QLabel *m_hint;
    QPushButton *m_chart;
    QPushButton *m_deselect;
};

} // namespace bw
