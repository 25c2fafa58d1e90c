#pragma once

#include <QFileDialog>
#include <QStringList>

namespace bw {

// The open panel of "Add Statements": PDF and CSV files and folders, several at once. Qt's own
// dialog chooses either files or one folder; this one takes whatever is selected, files and
// folders alike, while a double-click on a folder still opens it.
class ImportPanel final : public QFileDialog
{
    Q_OBJECT

public:
    ImportPanel(const QString &message, QWidget *parent = nullptr);

    // The chosen paths, in the order they are listed; empty until accepted.
    QStringList chosenPaths() const { return m_chosen; }

    void accept() override;

private:
    QStringList selectedPaths() const;

    QStringList m_chosen;
};

} // namespace bw
