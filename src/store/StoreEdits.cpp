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

    ~StoreUndoStep() override
    {
        // A step that goes (an edit after an undo drops the steps that could be redone) may hold
        // the only copy of 100,000 transactions.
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
    EditScope scope = scopeOfChange(step.m_state);
    // Any step may hold other accounts (a rename, an import), and telling is no cheaper than
    // keeping the choice on an offered one.
    scope.accounts = true;
    afterChange(scope);
}

void Store::edit(const QString &actionName, const Change &change)
{
    recordUndo(actionName);
    const EditScope scope = change(m_state);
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
        break;
    case EditScope::Rows::CategoryChoices:
        updateCategoryChoices(scope.ids);
        break;
    case EditScope::Rows::All:
        rebuild();
        break;
    }
    if (scope.accounts)
        normalizeAccountSelection();
}

Store::EditScope Store::scopeOfChange(const SavedState &before) const
{
    // Only the category choices differ when the transactions are the very same list and the
    // rules are those the categorizer was made from. Then only the rows of the choices that
    // changed can show another category, and categorizing 100,000 transactions again, most
    // of an edit's time, is spared.
    const bool onlyChoices = before.transactions.constData() == m_state.transactions.constData()
        && before.transactions.size() == m_state.transactions.size()
        && m_rows.size() == m_state.transactions.size() && m_categorizer.rules() == m_state.rules;
    if (!onlyChoices)
        return EditScope::allRows();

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
    return EditScope::categoryChoicesOf(std::move(changed));
}

void Store::updateCategoryChoices(const QSet<QString> &ids)
{
    if (ids.isEmpty())
        return;
    // The rows must be those of the transactions, as rebuild() leaves them; else only a whole
    // rebuild makes them so.
    if (m_rows.size() != m_state.transactions.size() || m_categorizer.rules() != m_state.rules) {
        rebuild();
        return;
    }
    // The categories are worked out on the pool's threads for many rows (taking choices away
    // categorizes them all again), then put in place here.
    const QList<qsizetype> positions = positionsOf(ids);
    std::vector<QString> categories(size_t(positions.size()));
    const QList<Row> &rows = m_rows;
    const QHash<QString, QString> &overrides = m_state.overrides;
    const Categorizer &categorizer = m_categorizer;
    inPoolRanges(positions.size(), 4096, [&](qsizetype, qsizetype begin, qsizetype end) {
        for (qsizetype k = begin; k < end; ++k) {
            const Row &row = rows.at(positions.at(k));
            const auto chosen = overrides.constFind(row.id());
            categories[size_t(k)] = chosen != overrides.cend() ? *chosen : categorizer.category(row.txn);
        }
    });
    QList<qsizetype> changed;
    for (qsizetype k = 0; k < positions.size(); ++k) {
        const qsizetype i = positions.at(k);
        QString &category = categories[size_t(k)];
        if (category == std::as_const(m_rows)[i].category)
            continue;
        // Only the category is new: copying the rest of the row, a transaction of some twenty
        // shared texts, would cost more than all the rest of an edit of many rows.
        m_rows[i].category = std::move(category);
        changed.append(i);
    }
    if (changed.isEmpty())
        return;
    announceRowsChange(RowsChange::recategorized(std::move(changed)));
}

QList<qsizetype> Store::positionsOf(const QSet<QString> &ids) const
{
    // Reading the text of 100,000 ids costs more than all the rest of an edit of a thousand
    // rows. The ids of an edit mostly come from the rows themselves (the table's selection, an
    // undo step's choices) and share their text with the row's id: such a row is found by the
    // address of that text. Ids that share no row's text are then looked for by their text.
    // Ids of a good part of the list (every shown row, say) are looked for by their text at
    // once, on the pool's threads: making the map of their addresses would cost more.
    if (ids.size() > m_rows.size() / 16 + 1024)
        return positionsInPoolRanges(m_rows.size(), m_env.rowsPerPoolRange,
                                     [&](qsizetype i) { return ids.contains(m_rows.at(i).id()); });
    QHash<const QChar *, const QString *> byAddress;
    byAddress.reserve(ids.size());
    for (const QString &id : ids)
        byAddress.insert(id.constData(), &id);
    QList<qsizetype> positions;
    const auto test = [&](qsizetype i, const QChar *address) {
        const auto it = byAddress.constFind(address);
        // The same characters at the same address, of the same length, are the same text: the
        // row keeps them alive.
        return it != byAddress.cend() && (*it)->size() == m_rows.at(i).id().size();
    };
    // The search index of these rows lists the addresses side by side, far quicker to read
    // than the rows; it is usually at hand, made on a worker after the rows last changed.
    // Where two rows may have the same id text (a file edited by hand), or nobody knows yet,
    // every id is looked for by its text instead.
    adoptIndexedRows();
    const bool indexed = m_searchIndex.isFor(m_rowsGeneration) && m_searchIndex.idAddresses().size() == m_rows.size();
    if (indexed)
        m_rowIdsUnique = m_searchIndex.idsUnique();
    if (m_rowIdsUnique.value_or(false)) {
        // The map is only read here: ranges of rows are looked up on the pool's threads.
        const QList<const QChar *> &addresses = m_searchIndex.idAddresses();
        positions = positionsInPoolRanges(m_rows.size(), m_env.rowsPerPoolRange, [&](qsizetype i) {
            return test(i, indexed ? addresses.at(i) : m_rows.at(i).id().constData());
        });
    }
    // Every id was found once when the ids are unique: an address found is one id's.
    if (positions.size() == ids.size())
        return positions;

    QSet<const QChar *> found;
    for (qsizetype i : std::as_const(positions))
        found.insert(m_rows[i].id().constData());
    QSet<QString> rest;
    for (const QString &id : ids) {
        if (!found.contains(id.constData()))
            rest.insert(id);
    }
    QList<qsizetype> byText;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (rest.contains(m_rows[i].id()))
            byText.append(i);
    }
    QList<qsizetype> merged;
    merged.reserve(positions.size() + byText.size());
    std::merge(positions.cbegin(), positions.cend(), byText.cbegin(), byText.cend(), std::back_inserter(merged));
    return merged;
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
        if (checked)
            state.checked.unite(ids);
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
