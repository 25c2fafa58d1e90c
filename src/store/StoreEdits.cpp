// Edits of the current workspace and their undo steps.

#include "Store.h"

#include "ContentIds.h"

#include <QUndoCommand>

#include <algorithm>

namespace bw {

// One undo step: the saved state as it was when the step was recorded. Undoing swaps it with
// the live state, so the step then holds what undo replaced and redoing swaps back.
class StoreUndoStep final : public QUndoCommand
{
public:
    StoreUndoStep(Store *store, SavedState state, QString workspaceID, const QString &actionName)
        : QUndoCommand(actionName), m_store(store), m_state(std::move(state)), m_workspaceID(std::move(workspaceID))
    {
    }

    void undo() override { apply(Store::UndoMove::Undo); }
    void redo() override { apply(Store::UndoMove::Redo); }

private:
    friend class Store;

    void apply(Store::UndoMove move)
    {
        // QUndoStack::push() redoes the new step at once, before the edit has happened.
        if (std::exchange(m_skipNextApply, false))
            return;
        if (!m_store) {
            setObsolete(true);
            return;
        }
        m_store->restore(*this, move);
    }

    QPointer<Store> m_store;
    SavedState m_state;
    QString m_workspaceID;
    bool m_skipNextApply = true;
};

void Store::recordUndo(const QString &actionName)
{
    if (!m_undoStack)
        return;
    connect(m_undoStack, &QUndoStack::indexChanged, this, &Store::takeBackRefusedUndoMove, Qt::UniqueConnection);
    m_undoStack->push(new StoreUndoStep(this, m_state, m_workspaceID, actionName));
}

void Store::clearUndoSteps()
{
    if (m_undoStack)
        m_undoStack->clear();
}

void Store::restore(StoreUndoStep &step, UndoMove move)
{
    if (step.m_workspaceID != m_workspaceID) {
        // Switching workspaces clears the stack; should a step survive anyway, it must not
        // land in another workspace's data. The stack drops an obsolete step.
        step.setObsolete(true);
        return;
    }
    if (m_isImporting) {
        // The merge at the end of the import starts from the live state: leave it alone, and
        // keep the step where it is rather than use it up.
        step.m_skipNextApply = true;
        m_refusedMove = move;
        return;
    }
    std::swap(m_state, step.m_state);
    Q_EMIT stateChanged();
    rebuildAfter(step.m_state);
    normalizeAccountSelection();
    save();
}

void Store::rebuildAfter(const SavedState &before)
{
    // Only the category choices differ: the transactions are the very same list, and the
    // rules are those the categorizer was made from. Then only the rows of the choices that
    // changed can show another category, and categorizing 100,000 transactions again, most
    // of an edit's time, is spared. The rows are then what rebuild() would make.
    const bool onlyChoices = before.transactions.constData() == m_state.transactions.constData()
        && before.transactions.size() == m_state.transactions.size()
        && m_rows.size() == m_state.transactions.size() && m_categorizer.rules() == m_state.rules;
    if (!onlyChoices) {
        rebuild();
        return;
    }

    QSet<QString> changed;
    if (!(before.overrides.size() == m_state.overrides.size() && before.overrides.isSharedWith(m_state.overrides))) {
        for (auto it = before.overrides.cbegin(); it != before.overrides.cend(); ++it) {
            const auto now = m_state.overrides.constFind(it.key());
            if (now == m_state.overrides.cend() || *now != it.value())
                changed.insert(it.key());
        }
        for (auto it = m_state.overrides.cbegin(); it != m_state.overrides.cend(); ++it) {
            if (!before.overrides.contains(it.key()))
                changed.insert(it.key());
        }
    }
    if (changed.isEmpty())
        return;

    bool rowsDiffer = false;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Row &row = std::as_const(m_rows)[i];
        if (!changed.contains(row.id()))
            continue;
        const auto chosen = m_state.overrides.constFind(row.id());
        QString category = chosen != m_state.overrides.cend() ? *chosen : m_categorizer.category(row.txn);
        if (category == row.category)
            continue;
        Row updated(row.txn, std::move(category), row.merchantKey);
        m_rows[i] = std::move(updated);
        rowsDiffer = true;
    }
    if (rowsDiffer)
        Q_EMIT rowsChanged();
}

void Store::takeBackRefusedUndoMove()
{
    // QUndoStack moves its index after every undo and redo, whatever the step did.
    const UndoMove refused = std::exchange(m_refusedMove, UndoMove::None);
    auto *stack = qobject_cast<QUndoStack *>(sender());
    if (!stack)
        return;
    if (refused == UndoMove::Undo)
        stack->redo();
    else if (refused == UndoMove::Redo)
        stack->undo();
}

void Store::setCategory(const std::optional<QString> &category, const QSet<QString> &ids)
{
    recordUndo(QStringLiteral("Set Category"));
    const SavedState before = m_state;
    for (const QString &id : ids) {
        if (category)
            m_state.overrides.insert(id, *category);
        else
            m_state.overrides.remove(id);
    }
    Q_EMIT stateChanged();
    rebuildAfter(before);
    save();
}

void Store::alwaysCategorize(const QString &merchantKey, const QString &category)
{
    recordUndo(QStringLiteral("Always Categorize"));
    m_state.rules.prepend(CategoryRule(category, {merchantKey}));
    Q_EMIT stateChanged();
    rebuild();
    save();
}

void Store::setChecked(const QSet<QString> &ids, bool checked)
{
    recordUndo(checked ? QStringLiteral("Check") : QStringLiteral("Uncheck"));
    if (checked)
        m_state.checked.unite(ids);
    else
        m_state.checked.subtract(ids);
    Q_EMIT stateChanged();
    save();
}

void Store::toggleCategory(const QString &category)
{
    QSet<QString> ticked = m_selectedCategories;
    if (!ticked.remove(category))
        ticked.insert(category);
    setSelectedCategories(ticked);
}

void Store::saveGroup(const QString &name)
{
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && (name[begin] == u' ' || name[begin] == u'\t'))
        ++begin;
    while (end > begin && (name[end - 1] == u' ' || name[end - 1] == u'\t'))
        --end;
    const QString trimmed = name.sliced(begin, end - begin);
    if (trimmed.isEmpty() || m_selectedCategories.isEmpty())
        return;

    recordUndo(QStringLiteral("Save Group"));
    QStringList categories(m_selectedCategories.cbegin(), m_selectedCategories.cend());
    std::sort(categories.begin(), categories.end());
    m_state.groups.insert(trimmed, categories);
    Q_EMIT stateChanged();
    save();
}

void Store::deleteGroup(const QString &name)
{
    if (!m_state.groups.contains(name))
        return;
    recordUndo(QStringLiteral("Delete Group"));
    m_state.groups.remove(name);
    Q_EMIT stateChanged();
    save();
}

void Store::updateRules(const QList<CategoryRule> &rules)
{
    recordUndo(QStringLiteral("Edit Category Rules"));
    m_state.rules = rules;
    Q_EMIT stateChanged();
    rebuild();
    save();
}

void Store::renameAccount(const QString &oldName, const QString &newName, const QString &institution)
{
    const QString name = newName.trimmed();
    if (name.isEmpty() || name == oldName)
        return;

    // The institutions at which a transaction bears the name. Looking the account up by the
    // first transaction with the name alone would rename another bank's account of the same
    // name whenever that bank's transactions come first.
    QStringList banks;
    for (const Transaction &t : std::as_const(m_state.transactions)) {
        if (t.account != oldName)
            continue;
        const QString bank = t.bank();
        if ((institution == allInstitutions || bank == institution) && !banks.contains(bank))
            banks.append(bank);
    }
    if (banks.isEmpty())
        return;

    recordUndo(QStringLiteral("Rename Account"));

    const QString id = accountID(oldName);
    QSet<QString> keys;
    for (const QString &bank : std::as_const(banks))
        keys.insert(bank + u'|' + id);

    for (Transaction &t : m_state.transactions) {
        const QString bank = t.bank();
        if (!keys.contains(bank + u'|' + accountID(t.account)))
            continue;
        // An older stored transaction may know its institution only from its account name
        // ("Apple Card…"); pin it, or the new name would move it to another institution.
        if (!t.institution)
            t.institution = bank;
        t.account = name;
    }

    for (auto it = m_state.bankCSVLabels.begin(); it != m_state.bankCSVLabels.end(); ++it) {
        if (keys.contains(it->institution + u'|' + accountID(it->account)))
            *it = BankCSVLabel{it->institution, name};
    }

    for (auto it = m_state.accountRenames.begin(); it != m_state.accountRenames.end(); ++it) {
        const QString bank = it.key().section(u'|', 0, 0);
        if (keys.contains(bank + u'|' + accountID(it.value())))
            it.value() = name;
    }
    for (const QString &key : std::as_const(keys))
        m_state.accountRenames.insert(key, name);

    if (m_account == oldName)
        setAccount(name);
    else if (m_account != allAccounts) {
        const QString chosenID = accountID(m_account);
        for (const QString &bank : std::as_const(banks)) {
            if (keys.contains(bank + u'|' + chosenID)) {
                setAccount(name);
                break;
            }
        }
    }

    reassignIDs(m_state);
    Q_EMIT stateChanged();
    rebuild();
    normalizeAccountSelection();
    save();
}

void Store::removeAllData()
{
    recordUndo(QStringLiteral("Remove All Data"));
    m_state.transactions.clear();
    m_state.sources.clear();
    m_state.sourceInfo.clear();
    m_state.checked.clear();
    m_state.bankCSVLabels.clear();
    m_state.overrides.clear();
    Q_EMIT stateChanged();
    rebuild();
    save();
}

} // namespace bw
