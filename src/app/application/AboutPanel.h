#pragma once

#include <QDialog>
#include <QString>

namespace bw {

// The About panel: the application's icon, name and version, and the credits.
class AboutPanel final : public QDialog
{
    Q_OBJECT

public:
    explicit AboutPanel(QWidget *parent = nullptr);

    // Three paragraphs separated by one empty line: what the application does, the privacy
    // line and the disclaimer (the last two word for word as in the welcome window).
    static QString credits();
};

} // namespace bw
