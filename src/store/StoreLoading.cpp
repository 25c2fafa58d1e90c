// Loading: the workspace index, the current workspace's file with its migrations, and the
// category names of the other workspaces.

#include "StorageText.h"
#include "Store.h"

#include "AtomicFile.h"
#include "ContentIds.h"
#include "DataFolder.h"
#include "StateReader.h"

#include "kit/Json.h"

#include <rapidjson/reader.h>

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QUuid>

#include <vector>

namespace bw {

namespace {

const QString indexFileName = QStringLiteral("workspaces.json");

// What the storage sentences add so the user knows where the older copies are.
QString backupsHint()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("Daily backups are in File ▸ Show Backups in Finder.");
#else
    return QStringLiteral("Daily backups are in File ▸ Show Backups in File Manager.");
#endif
}

QString quotedName(const QString &name)
{
    return u'“' + name + u'”';
}

// Reasons from Qt and the readers are lower-case fragments; inside parentheses they read as
// they are (at the end of a sentence, sentenceEnd() gives them a full stop).
QString fragment(QString reason)
{
    reason = reason.trimmed();
    while (reason.endsWith(u'.'))
        reason.chop(1);
    return reason.isEmpty() ? QStringLiteral("no reason was given") : reason;
}

bool isThere(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();   // a dangling link is something that is there
}

// Copies a file that could not be read beside itself. A copy made a moment ago under the same
// name (the same second) with the same bytes counts as made.
bool copyAside(const QString &path, const QString &aside, QString *error)
{
    QFile file(path);
    if (file.copy(aside))
        return true;
    const QString why = file.errorString();
    QFile a(aside);
    QFile b(path);
    if (QFileInfo(aside).isFile() && a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly)
        && a.readAll() == b.readAll())
        return true;
    if (error)
        *error = why;
    return false;
}

// Sets a file aside as `aside`, unless a copy with the same content is already there under a
// name beginning with `prefix`: an unreadable file met at every start is kept once. Gives the
// file name of the copy, or an empty text when none could be made.
QString setAsideOnce(const QString &path, const QString &aside, const QString &prefix, QString *error)
{
    if (const auto existing = DataFolder::identicalCopy(path, prefix))
        return *existing;
    return copyAside(path, aside, error) ? QFileInfo(aside).fileName() : QString();
}

// ---- the category names of another workspace's file -------------------------------------------

// Picks the root's "rules" and "overrides" out of a workspace file as value trees and skips
// everything else, so the transactions, nearly all of a file, are never built.
class CategoryNamesHandler
{
public:
    std::optional<JsonValue> rules;
    std::optional<JsonValue> overrides;
    bool rootIsObject = false;

    bool Null() { return scalar(JsonValue::null()); }
    bool Bool(bool b) { return scalar(JsonValue::boolean(b)); }
    // With kParseNumbersAsStringsFlag only RawNumber is called.
    bool Int(int) { return false; }
    bool Uint(unsigned) { return false; }
    bool Int64(int64_t) { return false; }
    bool Uint64(uint64_t) { return false; }
    bool Double(double) { return false; }
    // Values outside the two keys are skipped without making their text.
    bool RawNumber(const char *str, rapidjson::SizeType length, bool)
    {
        return !capturing() || scalar(JsonValue::number(QString::fromLatin1(str, qsizetype(length))));
    }
    bool String(const char *str, rapidjson::SizeType length, bool)
    {
        return !capturing() || scalar(JsonValue::string(QString::fromUtf8(str, qsizetype(length))));
    }
    bool Key(const char *str, rapidjson::SizeType length, bool)
    {
        const std::string_view key(str, length);
        if (!m_stack.empty())
            m_stack.back().key = QString::fromUtf8(str, qsizetype(length));
        else if (m_depth == 1)
            m_field = key == "rules" ? Field::Rules : key == "overrides" ? Field::Overrides : Field::None;
        return true;
    }
    bool StartObject() { return open(false); }
    bool StartArray() { return open(true); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool EndArray(rapidjson::SizeType) { return close(); }

private:
    enum class Field { None, Rules, Overrides };
    struct Frame
    {
        bool isArray = false;
        QList<JsonValue> items;
        QList<JsonValue::Member> members;
        QString key;
    };

    bool capturing() const { return !m_stack.empty() || (m_depth == 1 && m_field != Field::None); }

    bool open(bool isArray)
    {
        if (capturing()) {
            Frame frame;
            frame.isArray = isArray;
            m_stack.push_back(std::move(frame));
            return true;
        }
        if (m_depth == 0)
            rootIsObject = !isArray;
        ++m_depth;
        return true;
    }

    bool close()
    {
        if (m_stack.empty()) {
            --m_depth;
            return true;
        }
        Frame frame = std::move(m_stack.back());
        m_stack.pop_back();
        return scalar(frame.isArray ? JsonValue::array(std::move(frame.items)) : JsonValue::object(std::move(frame.members)));
    }

    // A complete value: into the open frame, or, at the root's level, the field it belongs to.
    bool scalar(JsonValue v)
    {
        if (!m_stack.empty()) {
            Frame &top = m_stack.back();
            if (top.isArray)
                top.items.append(std::move(v));
            else
                top.members.append({std::move(top.key), std::move(v)});
            return true;
        }
        if (m_depth == 1 && m_field != Field::None) {
            // A later duplicate key replaces an earlier one, as when the whole file is read.
            (m_field == Field::Rules ? rules : overrides) = std::move(v);
            m_field = Field::None;
        }
        return true;
    }

    std::vector<Frame> m_stack;   // the value being captured
    int m_depth = 0;              // containers open outside a captured value
    Field m_field = Field::None;
};

// The category names a workspace file uses: its rules' categories and its hand-set
// categories. Nothing when the file is not readable as a workspace file in those two keys.
std::optional<QSet<QString>> categoryNames(QByteArray utf8)
{
    if (!QByteArrayView(utf8).isValidUtf8() || utf8.contains('\0'))
        return std::nullopt;
    CategoryNamesHandler handler;
    rapidjson::Reader reader;
    rapidjson::InsituStringStream is(utf8.data());
    constexpr unsigned flags =
        rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag | rapidjson::kParseInsituFlag;
    if (reader.Parse<flags>(is, handler).IsError() || !handler.rootIsObject)
        return std::nullopt;

    QSet<QString> names;
    if (handler.rules && !handler.rules->isNull()) {
        if (!handler.rules->isArray())
            return std::nullopt;
        for (const JsonValue &item : handler.rules->items()) {
            const auto rule = CategoryRule::fromJson(item);
            if (!rule)
                return std::nullopt;
            names.insert(rule->category);
        }
    }
    if (handler.overrides && !handler.overrides->isNull()) {
        if (!handler.overrides->isObject())
            return std::nullopt;
        for (const auto &[id, category] : handler.overrides->members()) {
            if (!category.isString())
                return std::nullopt;
            names.insert(category.text());
        }
    }
    return names;
}

} // namespace

// ---- workspace index ---------------------------------------------------------------------------

void Store::loadWorkspaceIndex()
{
    const QString support = supportDir();
    const QString indexPath = support + u'/' + indexFileName;

    // A new index of one workspace, "Main", holding an earlier version's data when there are
    // any: the one time those are brought in.
    const auto freshIndex = [&] {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        const QString workspacePath = workspacesDir() + u'/' + id + QStringLiteral(".json");
        const QString here = support + QStringLiteral("/data.json");
        const QString earlier = QFileInfo(support).absolutePath() + QStringLiteral("/Ottermere/data.json");
        const QString legacy = QFileInfo::exists(here) ? here : QFileInfo::exists(earlier) ? earlier : QString();
        if (!legacy.isEmpty()) {
            QFile file(legacy);
            const auto link = DataFolder::linkReason(support, workspacePath);
            if (link || !file.copy(workspacePath)) {
                // The earlier data stay where they are, but without a word the user would only
                // see an empty workspace, and the next start would not try again.
                reportStorageProblem(QStringLiteral("Your data from an earlier version couldn't be copied from %1 (%2), "
                                                    "so the workspace “Main” starts empty; the file itself is unchanged.")
                                         .arg(QDir::toNativeSeparators(legacy), fragment(link ? *link : file.errorString())));
            }
        }

        const QString accountKey = QStringLiteral("account");
        QVariant account = settings().value(accountKey);
        if (!account.isValid() && m_env.legacySettings)
            account = m_env.legacySettings->value(accountKey);
        if (account.isValid())
            settings().setValue(QStringLiteral("account.") + id, account.toString());
        return Workspace{id, QStringLiteral("Main")};
    };

    if (!isThere(indexPath)) {
        setWorkspaces({freshIndex()});
        saveWorkspaceIndex();
        return;
    }

    QString reason;
    std::optional<QList<Workspace>> read;
    {
        QFile file(indexPath);
        if (file.open(QIODevice::ReadOnly))
            read = Workspace::indexFromJson(file.readAll(), &reason);
        else
            reason = file.errorString();
    }
    if (read && read->isEmpty()) {
        reason = QStringLiteral("it lists no workspaces");
        read.reset();
    }
    if (read) {
        // Two entries of one id would share one file, and deleting either would delete both.
        QList<Workspace> list;
        QSet<QString> ids;
        for (Workspace &w : *read) {
            if (!ids.contains(w.id)) {
                ids.insert(w.id);
                list.append(std::move(w));
            }
        }
        setWorkspaces(std::move(list));
        return;
    }

    // The index holds the only record of the workspaces' names, but their files are still
    // there: listing each of them keeps every workspace reachable, where a fresh "Main" would
    // hide them all.
    const QString aside = support + QStringLiteral("/workspaces.unreadable-")
        + QString::number(now().toSecsSinceEpoch()) + QStringLiteral(".json");
    QString copyError;
    const QString indexAside = setAsideOnce(indexPath, aside, QStringLiteral("workspaces.unreadable-"), &copyError);
    const bool setAside = !indexAside.isEmpty();
    m_unreadableIndex = !setAside;

    QList<Workspace> found;
    const QStringList files = QDir(workspacesDir()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QString id = file.chopped(5);
        if (isWorkspaceID(id))
            found.append(Workspace{id, QStringLiteral("Workspace %1").arg(found.size() + 1)});
    }

    QString sentence = QStringLiteral("The list of workspaces couldn't be read (%1). ").arg(fragment(reason));
    sentence += setAside ? QStringLiteral("It was set aside as %1").arg(indexAside)
                         : QStringLiteral("It couldn't be set aside as %1 (%2), so it is left in place and not written over")
                               .arg(QFileInfo(aside).fileName(), fragment(copyError));
    if (found.isEmpty()) {
        found.append(freshIndex());
        sentence += QStringLiteral("; no workspace files were found, so a new workspace “Main” was made. ");
    } else {
        sentence += QStringLiteral("; every workspace file found is listed again, and since their names were "
                                   "kept only in that list they are called “Workspace 1”, “Workspace 2” and so "
                                   "on until you rename them. ");
    }
    setWorkspaces(std::move(found));
    if (!m_unreadableIndex)
        saveWorkspaceIndex();
    reportStorageProblem(sentence + backupsHint());
}

bool Store::saveWorkspaceIndex()
{
    const QString path = supportDir() + u'/' + indexFileName;
    QString reason;
    if (m_unreadableIndex)
        reason = QStringLiteral("the list on disk could not be read, and saving would replace it");
    else if (const auto link = DataFolder::linkReason(supportDir(), path))
        reason = *link;
    else if (writeFileAtomically(path, Workspace::indexToJson(m_workspaces), &reason))
        return true;
    reportStorageProblem(QStringLiteral("The list of workspaces couldn't be saved to %1: %2")
                             .arg(indexFileName, sentenceEnd(reason)));
    return false;
}

QString Store::workspaceName() const
{
    for (const Workspace &w : m_workspaces) {
        if (w.id == m_workspaceID)
            return w.name;
    }
    return QStringLiteral("Main");
}

void Store::reportStorageProblem(const QString &sentence)
{
    // Loading can find more than one problem at once (the index and then the workspace file);
    // the alert shows them together instead of the last one hiding the first.
    if (m_storageProblem && !m_storageProblem->isEmpty() && !m_storageProblem->contains(sentence))
        setStorageProblem(*m_storageProblem + u' ' + sentence);
    else
        setStorageProblem(sentence);
}

// ---- current workspace ---------------------------------------------------------------------------

void Store::loadWorkspaceData()
{
    SavedState state;
    if (const auto path = workspaceFilePath(m_workspaceID)) {
        if (!isThere(*path)) {
            // Not saved yet: an empty workspace, nothing to report.
            if (m_unreadableFile == *path)
                m_unreadableFile.clear();
        } else {
            QString reason;
            std::optional<SavedState> read = readWorkspaceFileAt(*path, &reason);
            if (read) {
                state = std::move(*read);
                if (m_unreadableFile == *path)
                    m_unreadableFile.clear();
            } else {
                // The file may be all there is of this workspace: it is copied aside and then
                // left alone, whatever becomes of the copy.
                m_unreadableFile = *path;
                const QString aside = path->chopped(5) + QStringLiteral(".unreadable-")
                    + QString::number(now().toSecsSinceEpoch()) + QStringLiteral(".json");
                QString asideName = QFileInfo(aside).fileName();
                QString copyError;
                QString sentence = quotedName(workspaceName())
                    + QStringLiteral(" couldn't be read (%1). ").arg(fragment(reason));
                QString madeAs;
                if (const auto link = DataFolder::linkReason(supportDir(), aside))
                    copyError = *link;
                else
                    madeAs = setAsideOnce(*path, aside, QFileInfo(*path).completeBaseName() + QStringLiteral(".unreadable-"), &copyError);
                if (!madeAs.isEmpty()) {
                    asideName = madeAs;
                    sentence += QStringLiteral("The file was set aside as %1, so this workspace starts empty. ").arg(asideName);
                    sentence += QStringLiteral("The file itself stays in place and is not written over: changes "
                                               "to this workspace can't be saved until it is removed. ");
                } else {
                    sentence += QStringLiteral("It couldn't be set aside as %1 either (%2), so this workspace starts "
                                               "empty. The file stays in place and is not written over: changes "
                                               "to this workspace can't be saved until it is removed. ")
                                    .arg(asideName, fragment(copyError));
                }
                reportStorageProblem(sentence + backupsHint());
            }
        }
    }

    // Migrations, rules first, then ids, both in memory and written once. Each is preceded by a
    // copy of the file as it was; without that copy the file is not replaced.
    bool migrated = false;
    QString copyError;
    if (state.rulesVersion <= 4) {
        QString why;
        if (!backupBeforeMigration(QStringLiteral("rules-v%1").arg(Categorizer::rulesVersion), &why) && copyError.isEmpty())
            copyError = why;
        state.rules = Categorizer::mergeDefaults(Categorizer::markPrefixKeywords(state.rules, state.transactions));
        state.rulesVersion = Categorizer::rulesVersion;
        migrated = true;
    }
    if (state.idScheme <= 1) {
        QString why;
        if (!backupBeforeMigration(QStringLiteral("ids-v%1").arg(SavedState::currentIdScheme), &why) && copyError.isEmpty())
            copyError = why;
        reassignIDs(state);
        state.idScheme = SavedState::currentIdScheme;
        migrated = true;
    }
    setState(std::move(state));
    if (migrated) {
        if (copyError.isEmpty()) {
            save();
        } else {
            reportStorageProblem(quotedName(workspaceName())
                                 + QStringLiteral(" was brought up to date, but its file couldn't first be copied to "
                                                  "Backups (%1), so the file was not saved and stays as it was until "
                                                  "the next change. ")
                                       .arg(fragment(copyError))
                                 + backupsHint());
        }
    }

    setSearch(QString());
    setPeriod(QStringLiteral("All Dates"));
    setSelectedCategories({});
    setViewCategories({});
    setImportMessages({});

    restoreRememberedSelection();

    loadOtherWorkspaceCategories();
    rebuild();
    resetCustomRange();
    normalizeAccountSelection();
}

void Store::loadOtherWorkspaceCategories()
{
    QSet<QString> names;
    for (const Workspace &w : std::as_const(m_workspaces)) {
        if (w.id == m_workspaceID)
            continue;
        const auto path = workspaceFilePath(w.id);
        if (!path)
            continue;
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (const auto found = categoryNames(file.readAll()))
            names.unite(*found);
    }
    setOtherWorkspaceCategories(std::move(names));
}

} // namespace bw
