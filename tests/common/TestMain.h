/*
 * Supplies main for each test executable in two forms: QCoreApplication for core tests and
 * QApplication for widget tests. Both call prepareEnvironment before building the application
 * object, because the platform plugin is picked at that point. Each then sets the default QLocale
 * from the given name and runs the test class through QTest::qExec. prepareEnvironment only fills
 * variables the caller left empty, so a run can still choose another platform or runtime folder.
 */
#pragma once
// Shared main for the Qt Test executables: offscreen, a private XDG_RUNTIME_DIR
// and the locale the test states.
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QtGlobal>

namespace TavixTest {
inline void prepareEnvironment()
{
    // Set only when empty, so a QT_QPA_PLATFORM given by the caller still wins. offscreen lets
    // widget tests run with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // QTemporaryDir creates the folder with mode 0700.
        static QTemporaryDir runtimeDir;
        qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    }
}
} // namespace TavixTest

// TAVIX_TEST_MAIN(TestClass, "pt_BR"): a core (no GUI) test under the given locale.
#define TAVIX_TEST_MAIN(TestClass, localeName)                                                               \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        TavixTest::prepareEnvironment();                                                                     \
        QCoreApplication app(argc, argv);                                                                    \
        QLocale::setDefault(QLocale(QStringLiteral(localeName)));                                           \
        TestClass tc;                                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }

// TAVIX_GUI_TEST_MAIN(TestClass, "pt_BR"): a widget test, offscreen.
#define TAVIX_GUI_TEST_MAIN(TestClass, localeName)                                                           \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        TavixTest::prepareEnvironment();                                                                     \
        QApplication app(argc, argv);                                                                        \
        QLocale::setDefault(QLocale(QStringLiteral(localeName)));                                           \
        TestClass tc;                                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
