#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class QMenu;
class QPoint;
class QWidget;

namespace bw {

class Store;

// The transaction table's context menu, built for a set of transaction ids (the selection, the
// clicked row alone, or nothing below the last row) each time it opens:
//
//   Check <noun> / Uncheck <noun> (when one is checked)
//   ---
//   Set Category for <noun>  ▸ the category choice list
//   Always Categorize “<key>” As  ▸ (when the rows share one merchant key)
//   ---
//   Copy Total (<amount>)
//   Open Statement File                     (first row's file has a stored path)
//   Change Bank & Account for “<file>”…     (first row's file is a labelled bank export)
//   Move All of “<file>” to Workspace  ▸     (two or more workspaces)
//
// "This Transaction" for one row, else the count and " Transactions". The rows are the store's
// rows with those ids, in the store's order; the file is the first of them's. What needs the
// window (a new category's name, the clipboard, the labelling sheet) is asked for through the
// signals; everything else goes to the store.
class RowMenu final : public QObject
{
    Q_OBJECT

public:
    explicit RowMenu(Store *store, QObject *parent = nullptr);

    // The menu for the ids, owned by the caller (parented to `parent`).
    QMenu *build(const QSet<QString> &ids, QWidget *parent);
    // Builds the menu, runs it at the global position and disposes of it.
    void exec(const QSet<QString> &ids, const QPoint &globalPos, QWidget *parent);

    // "This Transaction", or the count followed by " Transactions" (0 included).
    static QString noun(qsizetype rowCount);

Q_SIGNALS:
    // "＋ New Category…" for the transactions, or for the merchant key as a rule.
    void newCategoryRequested(const QSet<QString> &ids);
    void merchantCategoryRequested(const QString &merchantKey);
    // "Copy Total": the amount as plain decimal text, for the window's copy.
    void copyRequested(const QString &text);
    // "Change Bank & Account for …": the labelling sheet for this statement file.
    void relabelRequested(const QString &sourceFile);

private:
    Store *m_store;
};

} // namespace bw
