// Import and labelling: finding the statement files of a batch, asking for the labels of bank
// exports, choosing source names and reading a batch in the background.

#include "Store.h"

#include "PoolRanges.h"

#include "DataFolder.h"

#include "kit/StatementParser.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>

#include <algorithm>

namespace bw {

namespace {

const QString noStatementsFound = QStringLiteral("No PDF or CSV statements found.");

// The extension of the last path component in lower case: "notes.pdf.txt" has "txt", and a
// name made only of a leading dot and letters (".pdf") has none.
QString pathExtension(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.sliced(dot + 1).toLower() : QString();
}

bool isStatementFile(const QString &path)
{
    const QString extension = pathExtension(path);
    return extension == u"pdf" || extension == u"csv";
}

// The statement files inside a folder at any depth. Hidden items are included; a symbolic
// link to a folder is not entered, so a link back up the tree cannot loop. Only regular files
// (or links to them) are kept: a pipe named "x.pdf" would block the reading for good. The
// order is the paths' text order, so a batch comes out the same on every file system.
QStringList statementFilesIn(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (isStatementFile(path))
            found.append(path);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// "export.csv" labelled MACU / Checking -> "export – MACU Checking.csv", then
// "export – MACU Checking 2.csv", "… 3.csv" while the name is taken.
QString labelledSourceName(const QString &path, const BankCSVLabel &label, const QMap<QString, QString> &taken)
{
    const QString fileName = QFileInfo(path).fileName();
    if (!taken.contains(fileName))
        return fileName;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString stem = (dot > 0 ? fileName.first(dot) : fileName) + QStringLiteral(" – ") + label.institution
        + u' ' + label.account;
    const QString extension = dot > 0 ? fileName.sliced(dot) : QString();
    QString candidate = stem + extension;
    for (int n = 2; taken.contains(candidate); ++n)
        candidate = stem + u' ' + QString::number(n) + extension;
    return candidate;
}

} // namespace

bool Store::needsLabel(const QString &path) const
{
    return m_env.reader.needsLabel ? m_env.reader.needsLabel(path) : StatementParser::needsLabel(path);
}

void Store::importURLs(const QStringList &paths, const std::optional<BankCSVLabel> &defaultLabel, bool rereading)
{
    QStringList found;
    for (const QString &given : paths) {
        if (given.isEmpty())
            continue;
        const QFileInfo info(given);
        if (info.isDir())
            found += statementFilesIn(info.absoluteFilePath());
        else if (info.isFile() && isStatementFile(given))
            found.append(info.absoluteFilePath());
        // Anything else (nothing there, a pipe, a device) is passed over without a word.
    }
    if (found.isEmpty()) {
        setImportMessages({noStatementsFound});
        return;
    }

    QStringList needing;
    for (const QString &path : std::as_const(found)) {
        if (!needsLabel(path))
            continue;
        // A re-read never asks again for a path that has a label; a new import asks again when
        // the file is not the one that was labelled.
        if (!m_state.bankCSVLabels.contains(path) || (!rereading && fileChanged(path)))
            needing.append(path);
    }

    if (defaultLabel) {
        if (!needing.isEmpty()) {
            for (const QString &path : std::as_const(needing))
                m_state.bankCSVLabels.insert(path, *defaultLabel);
            Q_EMIT stateChanged();
        }
        runImport(found, rereading);
        return;
    }
    if (!needing.isEmpty()) {
        // The batch first: the labelling sheet opens when the waiting files appear.
        setPendingImport(found);
        setPendingLabels(needing);
        return;
    }
    runImport(found, rereading);
}

bool Store::fileChanged(const QString &path) const
{
    bool held = false;
    QStringList fingerprints;
    for (auto it = m_state.sources.cbegin(); it != m_state.sources.cend(); ++it) {
        if (it.value() != path)
            continue;
        held = true;
        const auto info = m_state.sourceInfo.constFind(it.key());
        if (info != m_state.sourceInfo.cend() && info->fileHash)
            fingerprints.append(*info->fileHash);
    }
    // A label stored for a path that no statement holds (its reading found nothing) is trusted.
    if (!held)
        return false;
    const auto fingerprint = DataFolder::fileHash(path);
    return !fingerprint || !fingerprints.contains(*fingerprint);
}

void Store::finishLabeling(const QHash<QString, BankCSVLabel> &labels, const std::optional<ImportTarget> &target)
{
    LabelingAnswer answer{labels, target, m_pendingImport, m_pendingLabels};
    setPendingLabels({});
    setPendingImport({});
    if (m_batchesReading > 0 && leavesWorkspace(answer)) {
        // Workspaces cannot change while a batch is read, and these files belong to another
        // one: they go there once every batch being read has been merged.
        m_waitingAnswers.append(std::move(answer));
        return;
    }
    carryOut(answer);
}

bool Store::leavesWorkspace(const LabelingAnswer &answer) const
{
    if (answer.labels.isEmpty() || !answer.target)
        return false;
    if (answer.target->kind == ImportTarget::Kind::New)
        return !answer.target->value.trimmed().isEmpty();
    if (answer.target->value == m_workspaceID)
        return false;
    return std::any_of(m_workspaces.cbegin(), m_workspaces.cend(),
                       [&](const Workspace &w) { return w.id == answer.target->value; });
}

void Store::carryOut(const LabelingAnswer &answer)
{
    if (!answer.labels.isEmpty() && answer.target) {
        const bool leaving = leavesWorkspace(answer);
        const QString before = m_workspaceID;
        const bool isNew = answer.target->kind == ImportTarget::Kind::New;
        if (isNew)
            createWorkspace(answer.target->value);
        else
            switchWorkspace(answer.target->value);
        const bool arrived = isNew ? m_workspaceID != before : m_workspaceID == answer.target->value;
        if (leaving && !arrived) {
            // The workspace could not be opened (its changes could not be saved first, say).
            // The files were sent elsewhere: they are not put into the one still shown.
            const QString name = isNew ? answer.target->value.trimmed() : workspaceNameOf(answer.target->value);
            setImportMessages({QStringLiteral("Nothing was imported into “") + name
                               + QStringLiteral("”: that workspace couldn't be opened.")});
            return;
        }
    }

    if (!answer.labels.isEmpty()) {
        // Written by the save at the end of the merge; undoing the import keeps them.
        for (auto it = answer.labels.cbegin(); it != answer.labels.cend(); ++it)
            m_state.bankCSVLabels.insert(it.key(), it.value());
        Q_EMIT stateChanged();
    }

    const QSet<QString> waiting(answer.waiting.cbegin(), answer.waiting.cend());
    QStringList remaining;
    for (const QString &path : answer.batch) {
        if (waiting.contains(path) && !answer.labels.contains(path))
            continue;
        remaining.append(path);
    }
    if (!remaining.isEmpty())
        runImport(remaining, false);
}

void Store::carryOutWaitingAnswers()
{
    // A synchronous read merges inside carryOut(); the loop below is already running then.
    if (m_carryingOutAnswers)
        return;
    m_carryingOutAnswers = true;
    while (!m_waitingAnswers.isEmpty()) {
        if (m_batchesReading > 0 && leavesWorkspace(m_waitingAnswers.first()))
            break;
        carryOut(m_waitingAnswers.takeFirst());
    }
    m_carryingOutAnswers = false;
}

void Store::relabel(const QString &sourceFile, const BankCSVLabel &label)
{
    const auto path = m_state.sources.constFind(sourceFile);
    if (path == m_state.sources.cend())
        return;
    const QString file = *path;
    m_state.bankCSVLabels.insert(file, label);
    Q_EMIT stateChanged();
    runImport({file}, false);
}

std::optional<BankCSVLabel> Store::label(const QString &sourceFile) const
{
    const auto path = m_state.sources.constFind(sourceFile);
    if (path == m_state.sources.cend())
        return std::nullopt;
    const auto label = m_state.bankCSVLabels.constFind(*path);
    if (label == m_state.bankCSVLabels.cend())
        return std::nullopt;
    return *label;
}

void Store::reloadAll()
{
    QStringList paths;
    QSet<QString> seen;
    for (const QString &path : std::as_const(m_state.sources)) {
        if (!seen.contains(path)) {
            seen.insert(path);
            paths.append(path);
        }
    }
    importURLs(paths, std::nullopt, true);
}

QStringList Store::knownInstitutions() const
{
    QSet<QString> banks;
    for (const Transaction &t : std::as_const(m_state.transactions))
        banks.insert(t.bank());
    QStringList list(banks.cbegin(), banks.cend());
    std::sort(list.begin(), list.end());
    return list;
}

QStringList Store::knownAccounts(const QString &institution) const
{
    QSet<QString> names;
    for (const Transaction &t : std::as_const(m_state.transactions)) {
        if (t.bank() == institution)
            names.insert(t.account);
    }
    QStringList list(names.cbegin(), names.cend());
    std::sort(list.begin(), list.end());
    return list;
}

void Store::runImport(const QStringList &paths, bool rereading)
{
    // A path the workspace already holds keeps its source name, whatever its reader would call
    // it: a re-read, a relabelled export, a statement renamed to stand beside another of the
    // same file name. A labelled export new to the workspace gets a name no other path has.
    QMap<QString, QString> taken = m_state.sources;
    QHash<QString, QString> nameOfPath;
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
        if (!nameOfPath.contains(it.value()))
            nameOfPath.insert(it.value(), it.key());
    }

    QHash<QString, QString> names;
    for (const QString &path : paths) {
        if (names.contains(path))
            continue;
        if (const auto held = nameOfPath.constFind(path); held != nameOfPath.cend()) {
            names.insert(path, *held);
            continue;
        }
        const auto label = m_state.bankCSVLabels.constFind(path);
        if (label == m_state.bankCSVLabels.cend())
            continue;
        const QString name = labelledSourceName(path, *label, taken);
        names.insert(path, name);
        taken.insert(name, path);
        nameOfPath.insert(path, name);
    }

    ++m_batchesReading;
    setImporting(true);

    const QString workspace = m_workspaceID;
    const QMap<QString, BankCSVLabel> labels = m_state.bankCSVLabels;
    if (m_env.synchronousReading) {
        finishImport(readBatch(paths, labels, names, m_env.reader, false), rereading, workspace);
        return;
    }

    using Results = QList<ReadResult>;
    auto *watcher = new QFutureWatcher<Results>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, rereading, workspace] {
        Results results = watcher->result();
        watcher->deleteLater();
        finishImport(std::move(results), rereading, workspace);
    });
    // The task works on copies only; the store is touched again on the main thread, by the
    // watcher. Destroying the store destroys the watcher, and the batch's results are dropped.
    watcher->setFuture(runInPool([paths, labels, names, reader = m_env.reader] {
        return readBatch(paths, labels, names, reader, true);
    }, QThreadPool::globalInstance()));
}

QList<ReadResult> readBatch(QStringList paths, const QMap<QString, BankCSVLabel> &labels,
                                          const QHash<QString, QString> &names, const StatementReader &reader,
                                          bool parallel)
{
    std::stable_sort(paths.begin(), paths.end());

    // One PDF reader helper for the batch, started here: it lives as long as this thread,
    // which waits for the batch to be read.
    std::unique_ptr<PdfReaderSession> pdfReader;
    if (!reader.parse && std::any_of(paths.cbegin(), paths.cend(), StatementParser::readsAsPdf))
        pdfReader = std::make_unique<PdfReaderSession>(reader.pdfReader);

    const auto readOne = [&](const QString &path) {
        std::optional<BankCSVLabel> label;
        if (const auto it = labels.constFind(path); it != labels.cend())
            label = *it;
        std::optional<QString> name;
        if (const auto it = names.constFind(path); it != names.cend())
            name = *it;
        // The fingerprint of a large export takes about as long as its reading: both at once.
        QFuture<std::optional<QString>> fingerprint;
        if (parallel)
            fingerprint = runInPool([path] { return DataFolder::fileHash(path); }, QThreadPool::globalInstance());
        ParsedStatement statement = reader.parse
            ? reader.parse(path, label, name)
            : StatementParser::parse(path, label, name, [&pdfReader](const QString &pdf) { return pdfReader->read(pdf); });
        // Only bank exports take the name from the reader; every other statement is named by
        // its file and is renamed here when the workspace keeps it under another name.
        if (name && statement.fileName != *name) {
            statement.fileName = *name;
            for (Transaction &t : statement.transactions)
                t.sourceFile = *name;
        }
        return ReadResult{path, std::move(statement), parallel ? fingerprint.result() : DataFolder::fileHash(path)};
    };

    if (!parallel || paths.size() < 2) {
        QList<ReadResult> results;
        results.reserve(paths.size());
        for (const QString &path : std::as_const(paths))
            results.append(readOne(path));
        return results;
    }
    // Results come back in the order of the paths, as a reading one after another gives them.
    return mapInPool<QList<ReadResult>>(paths, readOne);
}

} // namespace bw
