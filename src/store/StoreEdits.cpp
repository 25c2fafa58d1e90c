// Edits of the current workspace and their undo steps.

#include "Store.h"

#include "ContentIds.h"
#include "PoolRanges.h"

#include "kit/TextTrim.h"

#include <QUndoCommand>

#include <algorithm>
#include <vector>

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

    // A step the stack lets go of (a new edit drops the steps that could have been redone) may
    // be the last holder of a large state: a worker frees it, as nothing waits for that.
    ~StoreUndoStep() override
    {
        releaseInBackground(std::move(m_state));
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
    // The category choices the edit changed, when that is all it changed: undoing and redoing
    // change the same ones back and forth.
    std::optional<QSet<QString>> m_choicesChanged;
    bool m_skipNextApply = true;
};

StoreUndoStep *Store::recordUndo(const QString &actionName)
{
    if (!m_undoStack)
        return nullptr;
    connect(m_undoStack, &QUndoStack::indexChanged, this, &Store::takeBackRefusedUndoMove, Qt::UniqueConnection);
    auto *step = new StoreUndoStep(this, m_state, m_workspaceID, actionName);
    m_undoStack->push(step);
    return step;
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
    EditScope scope = scopeOfChange(step.m_state, step.m_choicesChanged);
    // Any step may hold other accounts (a rename, an import), and telling is no cheaper than
    // keeping the choice on an offered one.
    scope.accounts = true;
    afterChange(scope);
}

void Store::edit(const QString &actionName, const Change &change)
{
    StoreUndoStep *step = recordUndo(actionName);
    const EditScope scope = change(m_state);
    if (step && scope.rows == EditScope::Rows::CategoryChoices)
        step->m_choicesChanged = scope.ids;
    Q_EMIT stateChanged();
    afterChange(scope);
}

void Store::afterChange(const EditScope &scope)
{
    // The writer's snapshot is the saved state alone, which nothing below changes: handing it
    // over first lets the file be written while the rows are rebuilt.
    save();
    switch (scope.rows) {
    case EditScope::Rows::Unchanged:
    case EditScope::Rows::Made:
        break;
    case EditScope::Rows::CategoryChoices:
        announceRowsChange(m_workspaceRows.updateCategoryChoices(m_state, scope.ids));
        break;
    case EditScope::Rows::All:
        rebuild();
        break;
    }
    if (scope.accounts)
        normalizeAccountSelection();
}

Store::EditScope Store::scopeOfChange(const SavedState &before, const std::optional<QSet<QString>> &choicesChanged) const
{
    // Only the category choices differ when the transactions are the very same list and the
    // rules are those the categorizer was made from. Then only the rows of the choices that
    // changed can show another category, and categorizing 100,000 transactions again, most
    // of an edit's time, is spared.
    const bool onlyChoices = before.transactions.constData() == m_state.transactions.constData()
        && before.transactions.size() == m_state.transactions.size()
        && m_workspaceRows.builtFrom(m_state.transactions, m_state.rules);
    if (!onlyChoices)
        return EditScope::allRows();
    // The edit said which choices it changed; comparing every choice of both states would cost
    // as much again as the edit.
    if (choicesChanged)
        return EditScope::categoryChoicesOf(*choicesChanged);
    return EditScope::categoryChoicesOf(changedChoices(before.overrides, m_state.overrides));
}

QList<qsizetype> Store::positionsOf(const QSet<QString> &ids) const
{
    return m_workspaceRows.positionsOf(ids);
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
    edit(QStringLiteral("Set Category"), [&](SavedState &state) {
        // Growing the table step by step rehashes it again and again.
        if (category)
            state.overrides.reserve(state.overrides.size() + ids.size());
        for (const QString &id : ids) {
            if (category)
                state.overrides.insert(id, *category);
            else
                state.overrides.remove(id);
        }
        return EditScope::categoryChoicesOf(ids);
    });
}

void Store::alwaysCategorize(const QString &merchantKey, const QString &category)
{
    edit(QStringLiteral("Always Categorize"), [&](SavedState &state) {
        state.rules.prepend(CategoryRule(category, {merchantKey}));
        return EditScope::allRows();
    });
}

void Store::setChecked(const QSet<QString> &ids, bool checked)
{
    edit(checked ? QStringLiteral("Check") : QStringLiteral("Uncheck"), [&](SavedState &state) {
        if (checked) {
            state.checked.reserve(state.checked.size() + ids.size());
            state.checked.unite(ids);
        }
        else
            state.checked.subtract(ids);
        return EditScope::unchanged();
    });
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
    const QString trimmed = trimmedSpacesAndTabs(name);
    if (trimmed.isEmpty() || m_selectedCategories.isEmpty())
        return;

    QStringList categories(m_selectedCategories.cbegin(), m_selectedCategories.cend());
    std::sort(categories.begin(), categories.end());
    edit(QStringLiteral("Save Group"), [&](SavedState &state) {
        state.groups.insert(trimmed, categories);
        return EditScope::unchanged();
    });
}

void Store::deleteGroup(const QString &name)
{
    if (!m_state.groups.contains(name))
        return;
    edit(QStringLiteral("Delete Group"), [&](SavedState &state) {
        state.groups.remove(name);
        return EditScope::unchanged();
    });
}

void Store::updateRules(const QList<CategoryRule> &rules)
{
    edit(QStringLiteral("Edit Category Rules"), [&](SavedState &state) {
        state.rules = rules;
        return EditScope::allRows();
    });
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

    const QString id = accountID(oldName);
    QSet<QString> keys;
    for (const QString &bank : std::as_const(banks))
        keys.insert(bank + u'|' + id);

    // The account choice follows the renamed account. Chosen before the change, as the accounts
    // offered then tell; the edit then keeps it on an account offered afterwards.
    bool choiceFollows = m_account == oldName;
    if (!choiceFollows && m_account != allAccounts) {
        const QString chosenID = accountID(m_account);
        choiceFollows = std::any_of(banks.cbegin(), banks.cend(),
                                    [&](const QString &bank) { return keys.contains(bank + u'|' + chosenID); });
    }
    if (choiceFollows)
        setAccount(name);

    edit(QStringLiteral("Rename Account"), [&](SavedState &state) {
        for (Transaction &t : state.transactions) {
            const QString bank = t.bank();
            if (!keys.contains(bank + u'|' + accountID(t.account)))
                continue;
            // An older stored transaction may know its institution only from its account name
            // ("Apple Card…"); pin it, or the new name would move it to another institution.
            if (!t.institution)
                t.institution = bank;
            t.account = name;
        }

        for (auto it = state.bankCSVLabels.begin(); it != state.bankCSVLabels.end(); ++it) {
            if (keys.contains(it->institution + u'|' + accountID(it->account)))
                *it = BankCSVLabel{it->institution, name};
        }

        for (auto it = state.accountRenames.begin(); it != state.accountRenames.end(); ++it) {
            const QString bank = it.key().section(u'|', 0, 0);
            if (keys.contains(bank + u'|' + accountID(it.value())))
                it.value() = name;
        }
        for (const QString &key : std::as_const(keys))
            state.accountRenames.insert(key, name);

        reassignIDs(state);
        return EditScope::allRows(true);
    });
}

void Store::removeAllData()
{
    edit(QStringLiteral("Remove All Data"), [](SavedState &state) {
        state.transactions.clear();
        state.sources.clear();
        state.sourceInfo.clear();
        state.checked.clear();
        state.bankCSVLabels.clear();
        state.overrides.clear();
        return EditScope::allRows();
    });
}

} // namespace bw
