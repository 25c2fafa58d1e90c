// What a start says when it cannot go on, or goes on where later starts cannot reach it.

#include "app/application/StartNotices.h"
#include "app/widgets/Alert.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace bw;

TEST(StartNotices, ARefusalIsShownWithTheSameTextAndEndsWithTheSameStatus)
{
    const QString text = u"The lock file “/data/Brindlewick.lock” could not be created."_qs;
    using Outcome = SingleInstance::Outcome;
    // An empty status means the start goes on. A forwarded start ends with 0, because its work was
    // handed over, and the other two end with 1.
    struct Case { Outcome outcome; std::optional<int> status; bool shown; };
    const Case cases[] = {
        {Outcome::Primary, std::nullopt, false},
        {Outcome::Forwarded, 0, false},
        {Outcome::Unreachable, 1, true},
        {Outcome::Failed, 1, true},
    };
    for (const Case &c : cases) {
        // Adds the outcome to a failure message, since the checks in the loop share the same lines
        // for every case.
        SCOPED_TRACE(int(c.outcome));
        QStringList shown;
        // The text goes to the function passed in, so no message box opens and the calls can be
        // counted: one entry for a refusal, none otherwise.
        EXPECT_EQ(StartNotices::exitStatus(c.outcome, text, [&](const QString &t) { shown << t; }), c.status);
        EXPECT_EQ(shown, c.shown ? QStringList{text} : QStringList());
    }

    // The box quotes folder names, which are shown as they are.
    const auto box = StartNotices::refusalBox(u"<b>“a&b”</b> could not be created."_qs);
    EXPECT_EQ(box->text(), u"<b>“a&b”</b> could not be created."_qs);
    // With Qt's default format the tags in this text could be taken as markup and vanish, so plain
    // text has to be set explicitly.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
}

TEST(StartNotices, AWindowThatLaterStartsCannotReachSaysSo)
{
    QWidget window;
    window.show();
    const QString text = u"Starting Brindlewick again, or opening files with it, won't reach this window while it runs: x."_qs;
    QPointer<Alert> alert = StartNotices::showListenProblem(&window, text);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->parentWidget(), &window);
    EXPECT_EQ(alert->message(), text);
    EXPECT_TRUE(alert->isVisible());
    // Clicking the real button checks that it is wired to close the alert.
    alert->button(u"OK"_qs)->click();
    EXPECT_FALSE(alert->isVisible());
}
