#pragma once

#include "BankCSVLabelSheet.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace bw {

class Store;

// Where the windows hand statement files to the store and answer its labelling requests: the
// toolbar's and the empty state's open panel, drops, "Re-read All Statements", the labelling
// sheet and the relabel sheet all come through here.
class ImportRoad final : public QObject
{
    Q_OBJECT

public:
    explicit ImportRoad(Store &store, QObject *parent = nullptr);

    // Files and folders chosen or dropped: a new import, asking for labels where needed.
    void importPaths(const QStringList &paths);
    // Every statement of the current workspace, read again.
    void rereadAll();

    // The bank exports of the parked batch that wait for a label, in batch order.
    QStringList pendingLabels() const;
    // Those files with the label stored for each path, for the labelling sheet.
    QList<BankCSVLabelSheet::File> pendingFiles() const;
    // The labelling sheet's answer for the parked batch (or no labels and no target when it
    // was closed unanswered).
    void finishLabeling(const BankCSVLabelSheet::Answer &answer);

    // The path a statement was imported from, and the label stored for it.
    std::optional<QString> sourcePath(const QString &sourceName) const;
    std::optional<BankCSVLabel> labelForSource(const QString &sourceName) const;
    // Gives one imported bank export another bank and account and reads it again.
    void relabel(const QString &sourceName, const BankCSVLabel &label);

    // What the labelling sheet reads of the store.
    BankCSVLabelSheet::Context sheetContext() const;

Q_SIGNALS:
    void pendingLabelsChanged();

private:
    Store &m_store;
};

} // namespace bw
