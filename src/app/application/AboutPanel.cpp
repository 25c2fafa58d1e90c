/*
 * Builds the About window in a single column, from the icon down to the Close button, and fixes
 * its size once everything is in place. The constructor does all the work. Closing the window
 * deletes it, so whoever keeps a pointer needs one that notices, such as QPointer.
 */
#include "AboutPanel.h"

#include "Wording.h"
#include "app/widgets/Style.h"
#include "app/widgets/Symbols.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace bw {

// Qt::Window makes this an ordinary window of its own even when it has a parent.
AboutPanel::AboutPanel(QWidget *parent) : QDialog(parent, Qt::Window)
{
    setObjectName(QStringLiteral("about"));
    setWindowTitle(QStringLiteral("About Brindlewick"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(8);

    auto *icon = new QLabel(this);
    icon->setPixmap(applicationPixmap(64, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);

    auto *name = new QLabel(QStringLiteral("Brindlewick"), this);
    name->setFont(Style::titleFont(3, QFont::Bold));
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);

    const QString version = QCoreApplication::applicationVersion();
    auto *versionLabel = new QLabel(version.isEmpty() ? QString() : QStringLiteral("Version %1").arg(version), this);
    versionLabel->setAlignment(Qt::AlignCenter);
    versionLabel->setFont(Style::captionFont());
    // Without a version the label is hidden, so the layout gives it no space.
    versionLabel->setVisible(!version.isEmpty());
    column->addWidget(versionLabel);

    auto *creditsLabel = new QLabel(credits(), this);
    creditsLabel->setObjectName(QStringLiteral("credits"));
    creditsLabel->setTextFormat(Qt::PlainText);
    creditsLabel->setWordWrap(true);
    creditsLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont small = font();
    // Scales with the user's font: 13 points become 11.
    small.setPointSizeF(small.pointSizeF() * 11.0 / 13.0);
    creditsLabel->setFont(small);
    Style::makeSecondary(creditsLabel);
    column->addWidget(creditsLabel);

    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    column->addWidget(close, 0, Qt::AlignHCenter);

    const int width = 380;
    // The wrapped credits make the height depend on the width, so the layout is asked for its
    // height at exactly this width. It must come last, or widgets added later would not be
    // counted.
    setFixedSize(width, column->totalHeightForWidth(width));
}

QString AboutPanel::credits()
{
    return QStringLiteral("Search, categorize and total the transactions in your Mountain America Credit Union "
                          "statements.")
        + QStringLiteral("\n\n") + Wording::privacyLine() + QStringLiteral("\n\n") + Wording::disclaimer();
}

} // namespace bw
