#pragma once

#include "app/widgets/DeferredRefresh.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QMenu;
class QToolButton;

namespace bw {

class Alert;
class Store;

// The sidebar's first block: names the current workspace and, in one menu, switches to another,
// creates one, renames or deletes the current one. Every change is the store's operation.
class WorkspaceSwitcher final : public QWidget
{
    Q_OBJECT

public:
    explicit WorkspaceSwitcher(Store *store, QWidget *parent = nullptr);

    // The current entry's id and name: the store's workspace id, and "Main" when the index
    // holds no entry of that id.
    QString currentID() const;
    QString currentName() const;

    QToolButton *menuButton() const { return m_button; }
    QMenu *menu() const { return m_menu; }

    // The alerts, opened window-modal; each is deleted once it closes.
    Alert *showNewAlert();
    Alert *showRenameAlert();
    // Asks before deleting the current workspace; nothing happens until "Delete" is pressed.
    Alert *confirmDelete();

private:
    void refreshNow();
    void rebuildMenu();
    Alert *nameAlert(const QString &title, const QString &placeholder, const QString &button,
                     const QString &message, const QString &text);

    Store *m_store;
    QLabel *m_caption;
    QToolButton *m_button;
    QMenu *m_menu;
    // The text typed in the last name alert; both alerts share it.
    QString m_nameField;
    DeferredRefresh m_refresh{this, [this] { refreshNow(); }};
};

} // namespace bw
