#include "ImportPanel.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QStandardPaths>

namespace bw {

ImportPanel::ImportPanel(const QString &message, QWidget *parent) : QFileDialog(parent)
{
    setWindowTitle(QStringLiteral("Add Statements"));
    // Only Qt's own dialog lets a folder and files be chosen together.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilters({QStringLiteral("Statements (*.pdf *.PDF *.csv *.CSV)")});
    setLabelText(QFileDialog::Accept, QStringLiteral("Add"));
    setDirectory(QStandardPaths::writableLocation(QStandardPaths::HomeLocation));

    // The panel's message, under the file list.
    if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
        auto *label = new QLabel(message, this);
        label->setObjectName(QStringLiteral("importPanelMessage"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    }
    // Folders can be part of a multiple selection.
    for (auto *view : findChildren<QAbstractItemView *>())
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

QStringList ImportPanel::selectedPaths() const
{
    QStringList paths;
    // The file list and the detail view share one selection; read whichever is shown.
    for (auto *view : findChildren<QAbstractItemView *>()) {
        if (!view->isVisible() || !view->selectionModel())
            continue;
        const auto rows = view->selectionModel()->selectedRows();
        for (const QModelIndex &index : rows) {
            const QString path = index.data(QFileSystemModel::FilePathRole).toString();
            if (!path.isEmpty() && !paths.contains(path))
                paths << path;
        }
        if (!paths.isEmpty())
            break;
    }
    return paths;
}

void ImportPanel::accept()
{
    QStringList paths = selectedPaths();
    // A name typed into the field counts as well, as it would in the plain dialog.
    for (const QString &typed : selectedFiles()) {
        if (QFileInfo::exists(typed) && !paths.contains(typed))
            paths << typed;
    }
    if (paths.isEmpty()) {
        // Nothing chosen: let the dialog do what it does with a typed folder (open it).
        QFileDialog::accept();
        return;
    }
    m_chosen = paths;
    QDialog::accept();
}

} // namespace bw
