/*
 * Passes import requests on to the store and translates between the label sheet's types and the
 * store's. When files wait for a label, the store's signal is passed on; pendingFiles and
 * sheetContext then supply what the sheet shows, and finishLabeling takes its answer back. It
 * holds just a reference, so the store must outlive it.
 */
#include "ImportRoad.h"

#include "store/Store.h"

namespace bw {

ImportRoad::ImportRoad(Store &store, QObject *parent) : QObject(parent), m_store(store)
{
    connect(&m_store, &Store::pendingLabelsChanged, this, &ImportRoad::pendingLabelsChanged);
}

void ImportRoad::importPaths(const QStringList &paths)
{
    m_store.importURLs(paths, std::nullopt, false);
}

void ImportRoad::rereadAll()
{
    m_store.reloadAll();
}

QStringList ImportRoad::pendingLabels() const
{
    return m_store.pendingLabels();
}

QList<BankCSVLabelSheet::File> ImportRoad::pendingFiles() const
{
    QList<BankCSVLabelSheet::File> files;
    const auto &stored = m_store.state().bankCSVLabels;
    for (const QString &path : m_store.pendingLabels()) {
        // A path labelled before comes with that label, another one with nullopt.
        const auto found = stored.constFind(path);
        files.append({path, found != stored.cend() ? std::optional<BankCSVLabel>(*found) : std::nullopt});
    }
    return files;
}

void ImportRoad::finishLabeling(const BankCSVLabelSheet::Answer &answer)
{
    QHash<QString, BankCSVLabel> labels;
    for (auto it = answer.labels.cbegin(); it != answer.labels.cend(); ++it)
        labels.insert(it.key(), it.value());
    // Stays empty when the answer names no target; otherwise the value goes to newWorkspace or
    // existing, depending on its kind.
    std::optional<Store::ImportTarget> target;
    if (answer.target) {
        target = answer.target->kind == BankCSVLabelSheet::Target::Kind::New
                     ? Store::ImportTarget::newWorkspace(answer.target->value)
                     : Store::ImportTarget::existing(answer.target->value);
    }
    m_store.finishLabeling(labels, target);
}

std::optional<QString> ImportRoad::sourcePath(const QString &sourceName) const
{
    const auto &sources = m_store.state().sources;
    // Looked up with constFind so that an unknown name gives nullopt rather than an empty path.
    const auto found = sources.constFind(sourceName);
    if (found == sources.cend())
        return std::nullopt;
    return *found;
}

std::optional<BankCSVLabel> ImportRoad::labelForSource(const QString &sourceName) const
{
    return m_store.label(sourceName);
}

void ImportRoad::relabel(const QString &sourceName, const BankCSVLabel &label)
{
    m_store.relabel(sourceName, label);
}

BankCSVLabelSheet::Context ImportRoad::sheetContext() const
{
    BankCSVLabelSheet::Context context;
    context.workspaces = m_store.workspaces();
    context.currentWorkspaceID = m_store.workspaceID();
    context.knownInstitutions = m_store.knownInstitutions();
    // The function captures the store and not this object, so the context may outlive the
    // ImportRoad but not the store.
    const Store *store = &m_store;
    context.knownAccounts = [store](const QString &institution) { return store->knownAccounts(institution); };
    return context;
}

} // namespace bw
