// The sheets and alerts of a main window. Each is shown while one value is set, a value of
// this window or of the store, and each of its buttons writes that value back; those that hang
// on a store value come up in every open main window at once and go away in all of them.

#include "MainWindow.h"

#include "app/application/Application.h"
#include "app/sheets/RulesEditor.h"
#include "app/sheets/StatementsView.h"
#include "app/widgets/Alert.h"

#include "kit/TextTrim.h"
#include "store/Store.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bw {

namespace {

// The bank exports of the parked batch that wait for a label, in batch order, each with the
// label stored for its path.
QList<BankCSVLabelSheet::File> pendingFiles(const Store &store)
{
    // Batch order is kept and no path is left out: syncLabelSheet() compares the paths of the open
    // sheet with pendingLabels() as lists, so a changed order would look like another batch and
    // replace the sheet.
    QList<BankCSVLabelSheet::File> files;
    const auto &stored = store.state().bankCSVLabels;
    for (const QString &path : store.pendingLabels()) {
        const auto found = stored.constFind(path);
        // A path without a stored label still goes in, with an empty optional in place of the
        // label.
        files.append({path, found != stored.cend() ? std::optional<BankCSVLabel>(*found) : std::nullopt});
    }
    return files;
}

// What the labelling sheet reads of the store: the workspaces, and the names it suggests.
BankCSVLabelSheet::Context sheetContext(const Store &store)
{
    BankCSVLabelSheet::Context context;
    context.workspaces = store.workspaces();
    context.currentWorkspaceID = store.workspaceID();
    context.knownInstitutions = store.knownInstitutions();
    // The lambda holds a pointer to the store, not a copy, so the store must outlive the sheet
    // that keeps this context. Accounts depend on the institution and are looked up on each call,
    // while the other fields are read once, here.
    const Store *s = &store;
    context.knownAccounts = [s](const QString &institution) { return s->knownAccounts(institution); };
    return context;
}

// The path a statement was imported from.
std::optional<QString> sourcePath(const Store &store, const QString &sourceName)
{
    // An empty result means the store has no source of that name; syncRelabelSheet() then shows an
    // alert in place of the labelling sheet.
    const auto &sources = store.state().sources;
    const auto found = sources.constFind(sourceName);
    if (found == sources.cend())
        return std::nullopt;
    return *found;
}

} // namespace

// Only future changes are connected: a value that was already set in the store brings up nothing
// here, until one of the sync methods is called for it.
void MainWindow::connectSheets()
{
    Store &s = store();
    connect(&s, &Store::showStatementsChanged, this, &MainWindow::syncStatementsSheet);
    connect(&s, &Store::pendingLabelsChanged, this, &MainWindow::syncLabelSheet);
    connect(&s, &Store::storageProblemChanged, this, &MainWindow::syncStorageProblem);
    connect(&s, &Store::importMessagesChanged, this, &MainWindow::importMessagesChanged);
}

// ---- statements sheet and rules editor ---------------------------------------------------------

void MainWindow::syncStatementsSheet()
{
    // A call before the window has appeared is dropped, not remembered, so a value set that early
    // needs another call once m_appeared is true.
    if (!m_appeared)
        return;
    const bool wanted = store().showStatements();
    // Acts only where the store's value and the sheet disagree, so a repeated call does nothing.
    // That matters because closing the sheet writes to the store, whose signal can lead straight
    // back here.
    if (wanted && !m_statementsSheet) {
        QDialog *sheet = new StatementsView(&store(), this);
        m_statementsSheet = sheet;
        // Runs however the sheet closes. The pointer is cleared before the store is written, so a
        // sync set off by that write finds no sheet to close. The comparison spares a newer sheet
        // that may have taken the place of this one, and deleteLater() is needed because the
        // dialog is still emitting its signal.
        connect(sheet, &QDialog::finished, this, [this, sheet] {
            sheet->deleteLater();
            if (m_statementsSheet == sheet)
                m_statementsSheet = nullptr;
            store().setShowStatements(false);
        });
        sheet->open();
    } else if (!wanted && m_statementsSheet) {
        QDialog *sheet = m_statementsSheet;
        // Cleared first, because done() emits finished before it returns and the handler above
        // must no longer find this sheet in the member.
        m_statementsSheet = nullptr;
        sheet->done(QDialog::Rejected);
    }
}

// The flag belongs to this window, not to the store, so the rules editor opens here without coming
// up in other windows.
void MainWindow::setShowRules(bool show)
{
    if (m_showRules == show)
        return;
    m_showRules = show;
    syncRulesSheet();
}

void MainWindow::syncRulesSheet()
{
    if (m_showRules && !m_rulesSheet) {
        QDialog *sheet = new RulesEditor(&store(), this);
        m_rulesSheet = sheet;
        connect(sheet, &QDialog::finished, this, [this, sheet] {
            sheet->deleteLater();
            if (m_rulesSheet == sheet)
                m_rulesSheet = nullptr;
            // Without this reset the flag would stay true after the user closes the editor, and
            // the next setShowRules(true) would return at its equality check without opening
            // anything.
            m_showRules = false;
        });
        sheet->open();
    } else if (!m_showRules && m_rulesSheet) {
        QDialog *sheet = m_rulesSheet;
        // The same order as for the statements sheet: the member is emptied before done() runs the
        // finished handler.
        m_rulesSheet = nullptr;
        sheet->done(QDialog::Rejected);
    }
}

// ---- labelling sheets ---------------------------------------------------------------------------

void MainWindow::syncLabelSheet()
{
    if (!m_appeared)
        return;
    const QStringList pending = store().pendingLabels();

    // Stays empty when no sheet is up, so an empty pending list then compares equal and the method
    // returns. With a sheet for a and b, a pending list of a and b changes nothing, while a list
    // holding only c takes the old sheet down and opens a new one.
    QStringList shown;
    if (m_labelSheet) {
        for (const BankCSVLabelSheet::File &file : m_labelSheet->files())
            shown << file.path;
    }
    if (pending == shown)
        return;

    // Answered here or in another window, or another batch now waits: the sheet that is up
    // goes without answering again.
    if (m_labelSheet) {
        BankCSVLabelSheet *old = m_labelSheet;
        // Emptied before dismiss(), so the old sheet's finished handler does not match it, and a
        // finished signal that came late could not clear the pointer to the new sheet either.
        m_labelSheet = nullptr;
        old->dismiss();
    }
    if (pending.isEmpty())
        return;

    // Every way of closing the sheet answers once: the import button with the labels,
    // "Cancel", Escape or the close control with none, which imports the rest of the batch.
    auto *sheet = new BankCSVLabelSheet(pendingFiles(store()), true, sheetContext(store()),
                                        [this](const BankCSVLabelSheet::Answer &answer) {
                                            // The answer goes to the store alone. Where that
                                            // changes the pending list, pendingLabelsChanged
                                            // brings each connected window back to
                                            // syncLabelSheet(), which removes the sheets still up
                                            // there.
                                            store().finishLabeling(answer.labels, answer.target);
                                        },
                                        this);
    m_labelSheet = sheet;
    // Unlike the statements sheet, this handler writes nothing to the store; the answer callback
    // has that task, and a second answer from here would finish the batch twice.
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        sheet->deleteLater();
        if (m_labelSheet == sheet)
            m_labelSheet = nullptr;
    });
    sheet->open();
}

void MainWindow::requestRelabel(const QString &sourceName)
{
    // One relabel at a time: a request made while a sheet or its alert is up is ignored, and
    // m_relabelSource is freed only when that dialog finishes.
    if (m_relabelSource)
        return;
    m_relabelSource = sourceName;
    syncRelabelSheet();
}

void MainWindow::syncRelabelSheet()
{
    if (!m_relabelSource)
        return;
    // A copy, which the answer callback captures in turn, so the name does not depend on
    // m_relabelSource, which the finished handler resets.
    const QString name = *m_relabelSource;
    const std::optional<QString> path = sourcePath(store(), name);

    QDialog *sheet = nullptr;
    // The path is looked up when the dialog is built, not when the command was chosen, and decides
    // between the labelling sheet and an alert.
    if (path) {
        auto *labelSheet = new BankCSVLabelSheet({BankCSVLabelSheet::File{*path, store().label(name)}}, false,
                                                 sheetContext(store()),
                                                 [this, name](const BankCSVLabelSheet::Answer &answer) {
                                                     // A relabel shows one file: one label at most.
                                                     if (!answer.labels.isEmpty())
                                                         store().relabel(name, *answer.labels.cbegin());
                                                 },
                                                 this);
        labelSheet->setObjectName(QStringLiteral("relabelSheet"));
        m_relabelSheet = labelSheet;
        sheet = labelSheet;
    } else {
        // The workspace changed since the command was chosen: there is no file to relabel.
        auto *alert = new Alert(QStringLiteral("This statement is no longer in the workspace."),
                                QStringLiteral("“%1” was removed or moved since, so its bank and account can't be "
                                               "changed here.")
                                    .arg(name),
                                this);
        alert->setObjectName(QStringLiteral("relabelMissing"));
        alert->addButton(QStringLiteral("OK"), Alert::Role::Cancel)->setDefault(true);
        m_relabelPlaceholder = alert;
        sheet = alert;
    }
    // Both kinds of dialog share this handler, so it clears both pointers. It needs no comparison
    // with the sheet, since requestRelabel() lets no second dialog start before m_relabelSource is
    // reset, which comes last.
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        sheet->deleteLater();
        m_relabelSheet = nullptr;
        m_relabelPlaceholder = nullptr;
        m_relabelSource.reset();
    });
    sheet->open();
}

// ---- "Problem Saving or Loading" --------------------------------------------------------------

void MainWindow::syncStorageProblem()
{
    if (!m_appeared)
        return;
    const std::optional<QString> &problem = store().storageProblem();
    if (problem) {
        if (m_storageAlert) {
            // A later problem replaces the text of the one shown.
            m_storageAlert->setMessage(*problem);
            return;
        }
        auto *alert = new Alert(QStringLiteral("Problem Saving or Loading"), *problem, this);
        alert->setObjectName(QStringLiteral("storageProblem"));
        QPushButton *showBackups = alert->addButton(QStringLiteral("Show Backups"));
        alert->addButton(QStringLiteral("OK"), Alert::Role::Cancel)->setDefault(true);
        // Either button clears the problem in the store, and the resulting signal takes the alert
        // down in the other windows. The finished handler clears it too, so that a close without a
        // button press does not leave the value set with no alert to show it.
        connect(alert, &Alert::buttonPressed, this, [this, showBackups](QPushButton *pressed) {
            if (pressed == showBackups)
                m_app.showBackups();
            store().setStorageProblem(std::nullopt);
        });
        connect(alert, &QDialog::finished, this, [this, alert] {
            alert->deleteLater();
            if (m_storageAlert == alert)
                m_storageAlert = nullptr;
            store().setStorageProblem(std::nullopt);
        });
        m_storageAlert = alert;
        alert->open();
    } else if (m_storageAlert) {
        Alert *alert = m_storageAlert;
        // Emptied before dismiss(), so a sync that comes in meanwhile sees no alert and does not
        // dismiss it a second time.
        m_storageAlert = nullptr;
        alert->dismiss();
    }
}

// ---- "New Category" ---------------------------------------------------------------------------

void MainWindow::requestNewCategory(const NewCategoryTarget &target)
{
    // A request made while the alert is up keeps that alert and replaces its target. The text
    // field is emptied with it, so a name typed for the earlier target is not applied to the new
    // one.
    m_newCategoryTarget = target;
    if (m_newCategoryAlert && m_newCategoryAlert->textField())
        m_newCategoryAlert->textField()->clear();
    syncNewCategoryAlert();
}

QString MainWindow::newCategoryName() const
{
    // Without an alert or a text field the name is empty, which createNewCategory() treats as
    // nothing to create.
    return m_newCategoryAlert && m_newCategoryAlert->textField() ? m_newCategoryAlert->textField()->text() : QString();
}

void MainWindow::syncNewCategoryAlert()
{
    if (!m_newCategoryTarget || m_newCategoryAlert)
        return;
    auto *alert = new Alert(QStringLiteral("New Category"), QString(), this);
    alert->setObjectName(QStringLiteral("newCategory"));
    alert->addTextField(QStringLiteral("Category name, e.g. Office Supplies"));
    QPushButton *create = alert->addButton(QStringLiteral("Create"), Alert::Role::Default);
    alert->addButton(QStringLiteral("Cancel"), Alert::Role::Cancel);
    // createNewCategory() reads both the alert's text field and the target, and the finished
    // handler clears both. The press must therefore be reported before the dialog finishes, or no
    // category would be made.
    connect(alert, &Alert::buttonPressed, this, [this, create](QPushButton *pressed) {
        if (pressed == create)
            createNewCategory();
    });
    connect(alert, &QDialog::finished, this, [this, alert] {
        alert->deleteLater();
        if (m_newCategoryAlert == alert)
            m_newCategoryAlert = nullptr;
        m_newCategoryTarget.reset();
    });
    m_newCategoryAlert = alert;
    alert->open();
}

void MainWindow::createNewCategory()
{
    // A name of spaces and tabs alone counts as empty and changes nothing; " Rent " is passed on
    // as "Rent".
    const QString name = trimmedSpacesAndTabs(newCategoryName());
    if (name.isEmpty() || !m_newCategoryTarget)
        return;
    // Held by value, so the key and the ids stay valid even if a signal from the store call leads
    // to the target being reset.
    const NewCategoryTarget target = *m_newCategoryTarget;
    if (target.kind == NewCategoryTarget::Kind::Merchant)
        store().alwaysCategorize(target.merchantKey, name);
    else
        store().setCategory(name, target.ids);
}

// ---- "Import Finished" ------------------------------------------------------------------------

void MainWindow::importMessagesChanged()
{
    // The flag follows the store on every change: new messages raise it again after this window's
    // alert was closed, and an emptied list lowers it.
    m_showImportMessages = !store().importMessages().isEmpty();
    syncImportMessagesAlert();
}

void MainWindow::syncImportMessagesAlert()
{
    const QStringList &messages = store().importMessages();
    if (!m_showImportMessages) {
        if (m_importAlert) {
            Alert *alert = m_importAlert;
            m_importAlert = nullptr;
            alert->dismiss();
        }
        return;
    }
    // At most the first 12 messages are shown. With 15, the last three are left out of the text,
    // though the count tested at the end of this method is still 15.
    const QString text = messages.mid(0, 12).join(u'\n');
    if (!m_importAlert) {
        auto *alert = new Alert(QStringLiteral("Import Finished"), text, this);
        alert->setObjectName(QStringLiteral("importFinished"));
        QPushButton *showStatements = alert->addButton(QStringLiteral("Show Statements"));
        alert->addButton(QStringLiteral("OK"), Alert::Role::Default);
        // The messages are emptied first. If the signal comes at once, the alerts are dismissed in
        // all connected windows before the statements sheet is asked for, so the sheet does not
        // open beneath an alert.
        connect(alert, &Alert::buttonPressed, this, [this, showStatements](QPushButton *pressed) {
            store().setImportMessages({});
            if (pressed == showStatements)
                store().setShowStatements(true);
        });
        connect(alert, &QDialog::finished, this, [this, alert] {
            alert->deleteLater();
            // Only this window's flag is lowered; emptying the store's messages is left to the
            // buttons. An alert dismissed from syncImportMessagesAlert() no longer matches and
            // leaves the flag alone.
            if (m_importAlert == alert) {
                m_importAlert = nullptr;
                m_showImportMessages = false;
            }
        });
        m_importAlert = alert;
        alert->open();
    }
    // Runs for a new alert and for one already up, so messages that arrive later replace the text
    // in place.
    m_importAlert->setMessage(text);
    // "Show Statements" only when there is more than the summary line to look into.
    if (QPushButton *showStatements = m_importAlert->button(QStringLiteral("Show Statements")))
        showStatements->setVisible(messages.size() >= 2);
}

} // namespace bw
