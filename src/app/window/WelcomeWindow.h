#pragma once

#include <QDialog>

class QPushButton;
class QSettings;

namespace bw {

// The welcome window: what the application does in three steps, where the data stay, and the
// disclaimer, with the button that records its acceptance ("acceptedTerms" in the user
// defaults) and closes the window. Closing it any other way records nothing.
class WelcomeWindow final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int contentWidth = 540;
    static constexpr int padding = 24;

    // The settings hold "acceptedTerms"; they must outlive the window.
    explicit WelcomeWindow(QSettings &settings, QWidget *parent = nullptr);

    static bool isAccepted(QSettings &settings);

    QPushButton *button() const { return m_button; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void acceptTerms();
    void updateButton();

    QSettings &m_settings;
    QPushButton *m_button;
};

} // namespace bw
