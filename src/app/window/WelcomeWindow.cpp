/*
 * Builds a fixed-size, non-modal dialog from top to bottom in its constructor and keeps the
 * acceptance of the terms in the caller's settings. One stored flag links the parts: isAccepted()
 * reads it without needing a window, the button's text follows it, and a click on the button sets
 * it. That click runs acceptTerms(), which stores the flag, refreshes the button and closes the
 * window, and closing deletes it. Showing the window centres it on its screen.
 */
#include "WelcomeWindow.h"

#include "app/application/Wording.h"
#include "app/widgets/Style.h"
#include "app/widgets/Symbols.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>

namespace bw {

namespace {

// Read by isAccepted() and written by acceptTerms(). Under a different key, acceptances already
// stored would no longer be found and would count as not given.
const QString acceptedKey = QStringLiteral("acceptedTerms");

// Plain text format keeps QLabel from guessing at rich text, so characters such as "<" or "&" in
// the text appear as written.
QLabel *wrappingLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The step number on a faint accent-coloured disc.
QLabel *stepNumber(const QString &number, QWidget *parent)
{
    // The pixmap is allocated in device pixels but painted in logical ones. At a ratio of 2 it
    // holds 48 x 48 pixels, and setting the ratio on it lets the drawing below keep using a 24 x
    // 24 square and stay sharp.
    const qreal ratio = parent->devicePixelRatioF();
    QPixmap pm(qRound(24 * ratio), qRound(24 * ratio));
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is handed to the label.
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        QColor disc = Style::accentColor(parent->palette());
        disc.setAlphaF(0.15);
        p.setPen(Qt::NoPen);
        p.setBrush(disc);
        p.drawEllipse(QRectF(0, 0, 24, 24));
        p.setPen(parent->palette().color(QPalette::WindowText));
        p.setFont(Style::headlineFont());
        p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, number);
    }
    auto *label = new QLabel(parent);
    label->setPixmap(pm);
    label->setFixedSize(24, 24);
    // The number exists only as pixels here, so a screen reader needs it as text.
    label->setAccessibleName(number);
    return label;
}

QWidget *step(const QString &number, const QString &title, const QString &body, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(stepNumber(number, row), 0, Qt::AlignTop);
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    auto *titleLabel = new QLabel(title, row);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(Style::headlineFont());
    text->addWidget(titleLabel);
    auto *bodyLabel = wrappingLabel(body, row);
    Style::makeSecondary(bodyLabel);
    text->addWidget(bodyLabel);
    // The stretch gives the text column all the width left beside the number, which is the width
    // the body wraps to.
    layout->addLayout(text, 1);
    return row;
}

} // namespace

WelcomeWindow::WelcomeWindow(QSettings &settings, QWidget *parent)
    : QDialog(parent, Qt::Window), m_settings(settings)
{
    setObjectName(QStringLiteral("welcome"));
    setWindowTitle(QStringLiteral("Welcome to Brindlewick"));
    // The window must be created with new, and a pointer to it must not be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(14);

    // Title row: the application's icon beside its name and who it is for.
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    auto *icon = new QLabel(this);
    icon->setPixmap(applicationPixmap(56, devicePixelRatioF()));
    icon->setFixedSize(56, 56);
    titleRow->addWidget(icon, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Welcome to Brindlewick"), this);
    title->setFont(Style::titleFont(2, QFont::DemiBold));
    titles->addWidget(title);
    auto *subtitle = new QLabel(QStringLiteral("For Mountain America Credit Union members"), this);
    Style::makeSecondary(subtitle);
    titles->addWidget(subtitle);
    titleRow->addLayout(titles, 1);
    titleRow->setAlignment(titles, Qt::AlignVCenter);
    column->addLayout(titleRow);

    auto *steps = new QVBoxLayout;
    steps->setSpacing(10);
    steps->addWidget(step(QStringLiteral("1"), QStringLiteral("Download your statements"),
                          QStringLiteral("Sign in to MACU online banking or the MACU app and save each monthly "
                                         "statement as a PDF."),
                          this));
    steps->addWidget(step(QStringLiteral("2"), QStringLiteral("Add them here"),
                          QStringLiteral("Click Add Statements… or drag the PDFs (or a folder of them) onto the "
                                         "window. Self Visa and Apple Card PDFs, Venmo CSVs and bank export CSVs "
                                         "work too."),
                          this));
    steps->addWidget(step(QStringLiteral("3"), QStringLiteral("Check and categorize"),
                          QStringLiteral("Each statement is checked against its printed balances. Transactions are "
                                         "sorted into categories you can change, and Reports adds them up — "
                                         "including a Schedule C worksheet for a business."),
                          this));
    column->addLayout(steps);

    auto *privacy = new QHBoxLayout;
    privacy->setSpacing(6);
    auto *lock = new QLabel(this);
    lock->setPixmap(symbolPixmap(Symbol::Lock, 14, {}, devicePixelRatioF()));
    privacy->addWidget(lock, 0, Qt::AlignVCenter);
    auto *privacyText = wrappingLabel(Wording::privacyLine(), this);
    privacyText->setObjectName(QStringLiteral("privacyLine"));
    privacyText->setFont(Style::calloutFont());
    privacy->addWidget(privacyText, 1);
    column->addLayout(privacy);

    auto *disclaimer = wrappingLabel(Wording::disclaimer(), this);
    disclaimer->setObjectName(QStringLiteral("disclaimer"));
    disclaimer->setFont(Style::captionFont());
    Style::makeSecondary(disclaimer);
    column->addWidget(disclaimer);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("welcomeButton"));
    m_button->setDefault(true);
    m_button->setAutoDefault(true);
    // The button needs its text before the window is measured at the end of the constructor, and
    // m_settings is already bound by then.
    updateButton();
    Style::makeLarge(m_button);
    connect(m_button, &QPushButton::clicked, this, &WelcomeWindow::acceptTerms);
    buttons->addWidget(m_button);
    column->addLayout(buttons);

    // The column is 540 points wide; its height is whatever the wrapped texts need, so
    // nothing is ever cut off.
    const int width = contentWidth + 2 * padding;
    // The width is 540 + 2 * 24 = 588, and the height for it includes the layout's margins.
    // Measure only after the last row is added: the size is fixed, so content added later would
    // not enlarge the window.
    setFixedSize(width, column->totalHeightForWidth(width));
}

bool WelcomeWindow::isAccepted(QSettings &settings)
{
    // A missing key reads as false, so a first launch counts as not accepted.
    return settings.value(acceptedKey, false).toBool();
}

// Centring waits for the show event and is repeated at each one, so a window that was moved,
// hidden and shown again returns to the middle. On an available area of 1920 x 1040 at the origin,
// the centre is (959, 519), and a width of 588 puts the left edge at 959 - 294 = 665.
void WelcomeWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void WelcomeWindow::acceptTerms()
{
    m_settings.setValue(acceptedKey, true);
    // Writes the flag out now instead of leaving it to a later automatic sync, so it does not
    // depend on how the program ends.
    m_settings.sync();
    updateButton();
    // Closing comes last because it gives the window up for deletion.
    close();
}

void WelcomeWindow::updateButton()
{
    // When the terms were accepted earlier the button reads "Done", but a click still takes the
    // same path and stores the flag again.
    m_button->setText(isAccepted(m_settings) ? QStringLiteral("Done") : QStringLiteral("I Understand — Get Started"));
}

} // namespace bw
