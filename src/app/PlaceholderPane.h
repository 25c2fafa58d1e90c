#pragma once

#include <QFrame>
#include <QString>

namespace bw {

// Holds the place of a view of the main window that is not built yet (the category sidebar,
// the filter bar, the table, the summaries, the reports pane, the totals bar, the inspector):
// its name in quiet grey, so the frame shows where each view goes. The object name names the
// view, so the change that builds it knows which placeholder it replaces.
class PlaceholderPane final : public QFrame
{
    Q_OBJECT

public:
    PlaceholderPane(const QString &objectName, const QString &title, QWidget *parent = nullptr);

    QString title() const { return m_title; }

private:
    QString m_title;
};

} // namespace bw
