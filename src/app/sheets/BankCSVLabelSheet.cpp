/*
 * Builds a fixed-width dialog with one card per bank file, collects a bank and an account name for
 * each, and hands them to a callback. The constructor lays out the cards from the labels already
 * stored, then starts a background read whose results return through the future watcher to
 * showPreviews, which fills in the cards and measures the sheet again. Edits to the names,
 * checkboxes and workspace picker run updateImportButton, whose enabled state answer checks before
 * it collects anything. The ways of closing meet in finish, guarded by two flags: m_answered for
 * the callback and m_closed for the dialog itself.
 */
#include "BankCSVLabelSheet.h"

#include "SuggestField.h"
#include "app/widgets/ElidedLabel.h"
#include "app/widgets/Style.h"
#include "app/widgets/WidgetHelpers.h"

#include "store/Fmt.h"
#include "store/PoolRanges.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace bw {

namespace {

constexpr int sheetWidth = 560;
constexpr int sheetPadding = 20;
constexpr int maxListHeight = 460;

// The faint rounded panel behind each file's card.
class Card final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Tinting with the palette's text colour at 5% keeps the panel faint in both light and
        // dark themes, as it darkens one and lightens the other.
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.05);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

} // namespace

bool BankCSVLabelSheet::Item::include() const
{
    // A single file gets no checkbox, so a missing one means the file is included.
    return !widgets.include || widgets.include->isChecked();
}

QString BankCSVLabelSheet::summary(const BankCSVPreview &preview)
{
    QStringList parts;
    parts << QString::number(preview.rows) + QStringLiteral(" transactions");
    // The range needs both ends; with only one date known, the part is left out and the others
    // close up around it.
    if (preview.first && preview.last)
        parts << Fmt::isoDate(*preview.first) + QStringLiteral(" – ") + Fmt::isoDate(*preview.last);
    if (preview.endingBalance) {
        // When the formatter gives nothing for the balance, its plain string stands in, so the
        // words "ending balance" are never left without a figure.
        const QString money = Fmt::currency(*preview.endingBalance);
        parts << QStringLiteral("ending balance ") + (money.isEmpty() ? preview.endingBalance->toString() : money);
    }
    return parts.join(QStringLiteral(" · "));
}

QString BankCSVLabelSheet::defaultInstitution(const QStringList &knownInstitutions)
{
    // What the PDF and Venmo readers stamp on their transactions; a bank export is none of them.
    static const QStringList builtIn{QStringLiteral("MACU"), QStringLiteral("Self"), QStringLiteral("Venmo"),
                                     QStringLiteral("Apple Card")};
    // The caller's order decides: from "Apple Card", "Chase", "Wells Fargo" the first is skipped
    // and "Chase" is returned. The match is case-sensitive.
    for (const QString &name : knownInstitutions) {
        if (!builtIn.contains(name))
            return name;
    }
    return {};
}

// The order of steps matters: widgets get their starting values before their signals are
// connected, because the handlers use m_importButton, which is made near the end. The button state
// and the heights are worked out once everything they read exists, and the background read starts
// last.
BankCSVLabelSheet::BankCSVLabelSheet(QList<File> files, bool choosesWorkspace, Context context,
                                     std::function<void(const Answer &)> onDone, QWidget *parent)
    : QDialog(parent),
      m_files(std::move(files)),
      m_choosesWorkspace(choosesWorkspace),
      m_context(std::move(context)),
      m_onDone(std::move(onDone))
{
    setObjectName(QStringLiteral("bankCSVLabelSheet"));
    setWindowTitle(QStringLiteral("Bank and Account"));

    auto *column = m_column = new QVBoxLayout(this);
    column->setContentsMargins(sheetPadding, sheetPadding, sheetPadding, sheetPadding);
    column->setSpacing(14);

    m_title = plainLabel(m_files.size() == 1 ? QStringLiteral("Which account is this file from?")
                                              : QStringLiteral("Which accounts are these files from?"),
                         this);
    m_title->setFont(Style::titleFont(2, QFont::Bold));
    column->addWidget(m_title);

    auto *explanation = plainLabel(QStringLiteral("Bank transaction exports don't include the bank or account "
                                                  "name. They're remembered for each file, so you'll only be "
                                                  "asked once."),
                                   this);
    explanation->setWordWrap(true);
    explanation->setFont(Style::calloutFont());
    Style::makeSecondary(explanation);
    column->addWidget(explanation);

    if (m_choosesWorkspace) {
        auto *row = new QHBoxLayout;
        auto *label = plainLabel(QStringLiteral("Import into workspace"), this);
        row->addWidget(label);
        m_workspacePicker = new QComboBox(this);
        m_workspacePicker->setObjectName(QStringLiteral("workspacePicker"));
        m_workspacePicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        label->setBuddy(m_workspacePicker);
        bool currentListed = false;
        for (const Workspace &workspace : std::as_const(m_context.workspaces)) {
            m_workspacePicker->addItem(workspace.name, workspace.id);
            currentListed = currentListed || workspace.id == m_context.currentWorkspaceID;
        }
        // A current workspace without an index entry goes by "Main" everywhere else too.
        if (!currentListed)
            m_workspacePicker->insertItem(0, QStringLiteral("Main"), m_context.currentWorkspaceID);
        m_workspacePicker->insertSeparator(m_workspacePicker->count());
        m_workspacePicker->addItem(QStringLiteral("New Workspace…"), newWorkspaceMarker);
        // The current workspace is in the list by now, either from the index or put in at the top,
        // so the search finds it. Selecting it before the signal is connected keeps the handler
        // from running while m_newWorkspaceName is still null.
        m_workspacePicker->setCurrentIndex(m_workspacePicker->findData(m_context.currentWorkspaceID));
        row->addWidget(m_workspacePicker);

        m_newWorkspaceName = new QLineEdit(this);
        m_newWorkspaceName->setObjectName(QStringLiteral("newWorkspaceName"));
        m_newWorkspaceName->setPlaceholderText(QStringLiteral("Workspace name"));
        m_newWorkspaceName->setVisible(false);
        row->addWidget(m_newWorkspaceName, 1);
        row->addStretch(0);
        column->addLayout(row);

        connect(m_workspacePicker, &QComboBox::currentIndexChanged, this, [this] {
            m_newWorkspaceName->setVisible(m_workspacePicker->currentData().toString() == newWorkspaceMarker);
            updateImportButton();
        });
        connect(m_newWorkspaceName, &QLineEdit::textChanged, this, &BankCSVLabelSheet::updateImportButton);
    }

    // The cards, in a list that scrolls once it would pass 460 points.
    auto *list = new QWidget;
    auto *cards = m_cards = new QVBoxLayout(list);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);
    const QString fallbackInstitution = defaultInstitution(m_context.knownInstitutions);
    m_items.reserve(m_files.size());
    QStringList paths;
    for (const File &file : std::as_const(m_files)) {
        // The item goes into the list before its card is made, since makeCard writes the widget
        // pointers through the reference it is given. Items, files and paths thus share one order,
        // which showPreviews relies on.
        m_items.append(Item{file.path, std::nullopt, {}});
        cards->addWidget(makeCard(m_items.last(), file, fallbackInstitution, list));
        paths.append(file.path);
    }
    cards->addStretch(1);

    auto *scroll = m_scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("cardList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    column->addWidget(scroll);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    // Push buttons in a dialog are auto-default, so a focused "Cancel" would otherwise take the
    // Return key from the import button.
    m_cancelButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &BankCSVLabelSheet::cancel);
    buttons->addWidget(m_cancelButton);
    m_importButton = new QPushButton(this);
    m_importButton->setObjectName(QStringLiteral("importButton"));
    m_importButton->setDefault(true);
    connect(m_importButton, &QPushButton::clicked, this, &BankCSVLabelSheet::answer);
    buttons->addWidget(m_importButton);
    column->addLayout(buttons);

    updateImportButton();
    fitToCards();

    // A large export takes longer than a frame to read: the sheet shows first.
    connect(&m_reading, &QFutureWatcherBase::finished, this, [this] {
        // A future can finish without a result, for instance when it was cancelled, and asking for
        // one then would be invalid. The cards keep their reading notes in that case.
        if (m_reading.future().resultCount() > 0)
            showPreviews(m_reading.result());
    });
    // The watcher's signal is connected before the future is set, so even a read that ends at once
    // is noticed. The job holds its own copy of the paths and touches no member, so it doesn't
    // depend on the sheet while it runs.
    m_reading.setFuture(runInPool([paths] {
        QList<std::optional<BankCSVPreview>> previews;
        previews.reserve(paths.size());
        for (const QString &path : paths)
            previews.append(BankCSVParser::preview(path));
        return previews;
    }));
}

void BankCSVLabelSheet::fitToCards()
{
    // 560 less 20 on each side leaves 520 for the cards. Their height depends on that width
    // because the tips wrap.
    const int listWidth = sheetWidth - 2 * sheetPadding;
    const int listHeight = m_cards->totalHeightForWidth(listWidth);
    // A list 300 high gets exactly that height and no scroll bar, and so does one of exactly 460;
    // a list 700 high is held at 460 and scrolls.
    if (listHeight > maxListHeight) {
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_scroll->setFixedHeight(maxListHeight);
    } else {
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setFixedHeight(listHeight);
    }
    // This comes after the scroll area's height is fixed, since the column's total includes it.
    setFixedSize(sheetWidth, m_column->totalHeightForWidth(sheetWidth));
}

void BankCSVLabelSheet::showPreviews(const QList<std::optional<BankCSVPreview>> &previews)
{
    // Results are matched to cards by position alone. The double bound keeps both lists in range
    // should their lengths differ.
    for (qsizetype i = 0; i < m_items.size() && i < previews.size(); ++i) {
        m_items[i].preview = previews.at(i);
        showPreview(m_items[i]);
        // The list measures the card again now, not at the next turn of the event loop.
        m_items[i].card->updateGeometry();
    }
    // The flag is set before the signal goes out, so a listener that asks isReading already gets
    // false.
    m_previewsShown = true;
    fitToCards();
    Q_EMIT previewsShown();
}

void BankCSVLabelSheet::showPreview(Item &item)
{
    ItemWidgets &w = item.widgets;
    // Deleting the note also takes it out of the column's layout, which frees position 1, and the
    // pointer is cleared in the same step. Without a preview the card then shows just the name and
    // the fields, which can still be filled in.
    delete std::exchange(w.reading, nullptr);
    if (!item.preview)
        return;
    // Right below the file's name, where the reading note stood.
    int at = 1;
    // Each insert pushes the fields and the tip down: with three samples the header stays at 0,
    // the summary takes 1, the samples 2 to 4, the fields 5 and the tip 6.
    w.summary = plainLabel(summary(*item.preview), item.card);
    w.summary->setFont(Style::captionFont());
    Style::makeSecondary(w.summary);
    item.column->insertWidget(at++, w.summary);
    for (const QString &description : std::as_const(item.preview->sampleDescriptions)) {
        auto *sample = new ElidedLabel(QStringLiteral("• ") + description, Qt::ElideRight, item.card);
        sample->setFont(Style::captionFont());
        Style::makeSecondary(sample);
        w.samples.append(sample);
        item.column->insertWidget(at++, sample);
    }
}

// Fills in the widget pointers of the given item and returns the card for the caller to place. The
// handlers capture widget pointers, not the item, because the item lives in a list whose storage
// may move.
QWidget *BankCSVLabelSheet::makeCard(Item &item, const File &file, const QString &defaultInstitution, QWidget *parent)
{
    auto *card = new Card(parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    ItemWidgets &w = item.widgets;
    const QFileInfo info(file.path);

    auto *header = new QHBoxLayout;
    if (m_files.size() >= 2) {
        w.include = new QCheckBox(card);
        w.include->setChecked(true);
        w.include->setAccessibleName(info.fileName());
        header->addWidget(w.include);
    }
    w.fileName = plainLabel(info.fileName(), card);
    w.fileName->setFont(Style::headlineFont());
    header->addWidget(w.fileName);
    header->addStretch(1);
    // Eliding on the left keeps the end of the path, the folders nearest the file, in view.
    w.folder = new ElidedLabel(info.path(), Qt::ElideLeft, card);
    w.folder->setFont(Style::captionFont());
    Style::makeSecondary(w.folder);
    header->addWidget(w.folder, 1);
    column->addLayout(header);

    item.card = card;
    item.column = column;
    w.reading = plainLabel(QStringLiteral("Reading…"), card);
    w.reading->setFont(Style::captionFont());
    Style::makeSecondary(w.reading);
    column->addWidget(w.reading);

    w.grid = new QWidget(card);
    auto *grid = new QGridLayout(w.grid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(8);
    auto *institutionLabel = plainLabel(QStringLiteral("Bank / Institution"), w.grid);
    grid->addWidget(institutionLabel, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    w.institution = new SuggestField(QStringLiteral("e.g. Chase, Wells Fargo"),
                                     [this] { return m_context.knownInstitutions; }, w.grid);
    grid->addWidget(w.institution, 0, 1);
    auto *accountLabel = plainLabel(QStringLiteral("Account name"), w.grid);
    grid->addWidget(accountLabel, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    SuggestField *institution = w.institution;
    w.account = new SuggestField(QStringLiteral("e.g. Checking (0773)"),
                                 [this, institution] {
                                     // Accounts are looked up for the institution as typed at that
                                     // moment, trimmed as it will be in the answer. Calling an
                                     // empty std::function would throw, so a context without a
                                     // lookup suggests nothing.
                                     return m_context.knownAccounts ? m_context.knownAccounts(institution->text().trimmed())
                                                                    : QStringList();
                                 },
                                 w.grid);
    grid->addWidget(w.account, 1, 1);
    grid->setColumnStretch(1, 1);
    institutionLabel->setBuddy(w.institution->lineEdit());
    accountLabel->setBuddy(w.account->lineEdit());
    column->addWidget(w.grid);

    auto *tip = plainLabel(QStringLiteral("Tip: end the account name with its last digits in parentheses, e.g. "
                                          "“Business Checking (0773)”, so a later rename still matches."),
                           card);
    tip->setWordWrap(true);
    tip->setFont(Style::caption2Font());
    Style::makeTertiary(tip);
    column->addWidget(tip);

    // A stored label wins over the default. Only the institution has a default: without a stored
    // label the account starts blank, which keeps the import button disabled until it is filled in
    // or the file is unchecked.
    w.institution->setText(file.label ? file.label->institution : defaultInstitution);
    w.account->setText(file.label ? file.label->account : QString());
    w.account->refresh();

    SuggestField *account = w.account;
    // The account suggestions depend on the institution, so each edit of it refreshes them.
    // Connecting after the texts are set keeps updateImportButton from running before the button
    // exists.
    connect(w.institution, &SuggestField::textChanged, this, [this, account] {
        account->refresh();
        updateImportButton();
    });
    connect(w.account, &SuggestField::textChanged, this, &BankCSVLabelSheet::updateImportButton);
    if (w.include) {
        QWidget *gridWidget = w.grid;
        // An unchecked card keeps what was typed, but its fields are disabled and no longer count
        // towards the button's state or the answer.
        connect(w.include, &QCheckBox::toggled, this, [this, gridWidget](bool on) {
            gridWidget->setEnabled(on);
            updateImportButton();
        });
    }
    return card;
}

QString BankCSVLabelSheet::titleText() const
{
    return m_title->text();
}

std::optional<ImportTarget> BankCSVLabelSheet::target() const
{
    // Without a workspace choice the picker was never created, so this test has to come before it
    // is read.
    if (!m_choosesWorkspace)
        return std::nullopt;
    const QString chosen = m_workspacePicker->currentData().toString();
    // The marker is tested before the ids because it isn't one, and would otherwise be passed on
    // as an existing workspace.
    if (chosen == newWorkspaceMarker)
        return ImportTarget::newWorkspace(m_newWorkspaceName->text().trimmed());
    if (chosen == m_context.currentWorkspaceID)
        return std::nullopt;
    return ImportTarget::existing(chosen);
}

void BankCSVLabelSheet::updateImportButton()
{
    int included = 0;
    bool complete = true;
    for (const Item &item : std::as_const(m_items)) {
        if (!item.include())
            continue;
        ++included;
        // One included file with a blank name, or one of spaces only, is enough to block the
        // import; excluded files don't matter.
        complete = complete && !item.widgets.institution->text().trimmed().isEmpty()
                   && !item.widgets.account->text().trimmed().isEmpty();
    }
    if (m_choosesWorkspace && m_workspacePicker->currentData().toString() == newWorkspaceMarker)
        complete = complete && !m_newWorkspaceName->text().trimmed().isEmpty();

    // The noun stays plural for every count ("Import 1 Files").
    m_importButton->setText(m_files.size() == 1 ? QStringLiteral("Import")
                                                : QStringLiteral("Import %1 Files").arg(included));
    // With every file unchecked nothing is incomplete, so the count has to be tested as well.
    // Three files with one unchecked and the rest filled in give an enabled "Import 2 Files".
    m_importButton->setEnabled(complete && included > 0);
}

void BankCSVLabelSheet::answer()
{
    // The button's state stands for the whole check of the form, so it must be kept up to date by
    // each edit. A second call after an answer does nothing.
    if (m_answered || !m_importButton->isEnabled())
        return;
    Answer result;
    for (const Item &item : std::as_const(m_items)) {
        if (!item.include())
            continue;
        const QString institution = item.widgets.institution->text().trimmed();
        const QString account = item.widgets.account->text().trimmed();
        // Labels are keyed by path, so a path listed twice ends up with one label, the later
        // card's.
        if (!institution.isEmpty() && !account.isEmpty())
            result.labels.insert(item.path, BankCSVLabel{institution, account});
    }
    result.target = target();
    // Set before the callback runs, so that a close or dismissal from inside it can't send a
    // second, empty answer.
    m_answered = true;
    if (m_onDone)
        m_onDone(result);
    finish(Accepted);
}

void BankCSVLabelSheet::cancel()
{
    // Goes through done, not finish, because done is what sends the empty answer when none has
    // been given.
    done(Rejected);
}

void BankCSVLabelSheet::dismiss()
{
    // Marking the sheet as answered first is what keeps the callback silent.
    m_answered = true;
    finish(Rejected);
}

void BankCSVLabelSheet::finish(int result)
{
    // Answering can make the presenter dismiss the sheet from within onDone: close only once.
    if (m_closed)
        return;
    m_closed = true;
    // Names the base class on purpose: the override of done leads back here.
    QDialog::done(result);
}

void BankCSVLabelSheet::done(int result)
{
    // Escape and the window's close control end here too: they answer as "Cancel" does.
    if (!m_answered) {
        m_answered = true;
        if (m_onDone)
            m_onDone(Answer{});
    }
    finish(result);
}

} // namespace bw
