#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

// Every test program runs with an application object (fonts for generated PDFs, widgets in the app
// tests) on the offscreen platform and the en_US locale, whatever the machine is set to.
// gtest_discover_tests lists the tests without the test environment, so set it here too.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
