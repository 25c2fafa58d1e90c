#pragma once

#include "app/widgets/DeferredRefresh.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace bw {

class Alert;
class SegmentedPicker;
class Store;

// The sidebar's second block: the institution and account the window shows and totals, a line
// on what the totals cover, and renaming the chosen account.
class AccountSwitcher final : public QWidget
{
    Q_OBJECT

public:
    explicit AccountSwitcher(Store *store, QWidget *parent = nullptr);

    // A segment's text: the account id between the last "(" and the last ")" when they stand
    // in that order, else the whole name; "All Accounts" reads "All".
    static QString shortID(const QString &accountName);
    // What the totals cover, from the store's institution and account choices.
    static QString scopeNote(const Store &store);

    QComboBox *institutionPicker() const { return m_institution; }
    SegmentedPicker *accountPicker() const { return m_accounts; }
    // The same entries as a pop-up menu, shown in place of the segments when they do not fit
    // the sidebar at their natural width (their texts would run into each other).
    QComboBox *accountMenu() const { return m_accountMenu; }
    QPushButton *renameLink() const { return m_renameLink; }
    // The segments' context menu as it would open now; empty with "All Accounts" chosen.
    QMenu *makeAccountMenu();

    // Opens the "Rename Account" alert for the chosen account, its name in the field.
    Alert *startRename();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitAccounts();
    void showAccountMenu(QWidget *from, const QPoint &pos);
    void refreshNow();

    Store *m_store;
    QVBoxLayout *m_layout;
    QComboBox *m_institution;
    SegmentedPicker *m_accounts = nullptr;
    QComboBox *m_accountMenu;
    QStringList m_institutionNames;
    QStringList m_accountNames;
    QLabel *m_note;
    QPushButton *m_renameLink;
    std::optional<QString> m_renaming;
    DeferredRefresh m_refresh{this, [this] { refreshNow(); }};
};

} // namespace bw
