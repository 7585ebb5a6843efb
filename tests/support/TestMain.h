#pragma once

// The one way a Keyloft test executable starts. Every test file ends with
//
//     KEYLOFT_TEST_MAIN(TestOne, TestTwo)           // a QApplication (or QGuiApplication) when
//                                                   // the test links Qt Widgets (or Qt Gui)
//     KEYLOFT_TEST_GUILESS_MAIN(TestOne)            // a QCoreApplication, whatever is linked
//     KEYLOFT_TEST_SUITES_MAIN(runOne, makeTwo)     // suites given as runners or factories
//
// Before any application object exists, the process gets a private home and Qt's test
// mode (see TestSupport::isolate()), so a test run by hand never reads or writes the
// user's own settings, keychain or databases. A test class may have a static initMain(),
// which runs before the application object is made, as with Qt's own macros.

#include <QCoreApplication>
#include <QTest>

#include <initializer_list>
#include <memory>

#if defined(QT_WIDGETS_LIB)
#include <QApplication>
#elif defined(QT_GUI_LIB)
#include <QGuiApplication>
#endif

namespace TestSupport {

// Unless the test runner already gave this process a private home (it says so with
// KEYLOFT_TEST_PRIVATE_HOME), makes a temporary folder the home and points the XDG config,
// data, cache and runtime folders into it, for this process and the processes it starts;
// the folder is removed when the process ends. Then turns on Qt's test mode. Call it
// before any application object exists.
void isolate();

// One group of test cases: runs them with the process's arguments and returns the number
// of failures.
class Suite {
public:
    using Runner = int (*)(int argc, char** argv);
    using Factory = QObject* (*)();
    Suite(Runner runner) : m_runner(runner) {}
    Suite(Factory factory) : m_factory(factory) {}
    int operator()(int argc, char** argv) const;

private:
    Runner m_runner = nullptr;
    Factory m_factory = nullptr;
};

// Runs each suite in turn and returns the sum of their failures.
int execSuites(int argc, char** argv, std::initializer_list<Suite> suites);

template <class Test> int execOne(int argc, char** argv) {
    Test test;
    return QTest::qExec(&test, argc, argv);
}

template <class... Tests> void initMains() {
    (
        [] {
            if constexpr (requires { Tests::initMain(); })
                Tests::initMain();
        }(),
        ...);
}

// Runs each test class in turn and returns the sum of their failures.
template <class... Tests> int exec(int argc, char** argv) {
    return execSuites(argc, argv, {Suite(&execOne<Tests>)...});
}

} // namespace TestSupport

#if defined(QT_WIDGETS_LIB)
#define KEYLOFT_TEST_APPLICATION QApplication
#elif defined(QT_GUI_LIB)
#define KEYLOFT_TEST_APPLICATION QGuiApplication
#else
#define KEYLOFT_TEST_APPLICATION QCoreApplication
#endif

// The application object, made after isolate() and the test classes' initMain().
#define KEYLOFT_TEST_MAKE_APPLICATION(Application)                                                                     \
    Application app(argc, argv);                                                                                       \
    app.setAttribute(Qt::AA_Use96Dpi, true);                                                                           \
    QTEST_SET_MAIN_SOURCE_PATH

// A main running the test classes after the comma with an application of the given class.
#define KEYLOFT_TEST_CLASSES_MAIN_AS(Application, ...)                                                                 \
    int main(int argc, char** argv) {                                                                                  \
        TestSupport::isolate();                                                                                        \
        TestSupport::initMains<__VA_ARGS__>();                                                                         \
        KEYLOFT_TEST_MAKE_APPLICATION(Application)                                                                     \
        return TestSupport::exec<__VA_ARGS__>(argc, argv);                                                             \
    }
// A main running the suites after the comma with an application of the given class.
#define KEYLOFT_TEST_SUITES_MAIN_AS(Application, ...)                                                                  \
    int main(int argc, char** argv) {                                                                                  \
        TestSupport::isolate();                                                                                        \
        KEYLOFT_TEST_MAKE_APPLICATION(Application)                                                                     \
        return TestSupport::execSuites(argc, argv, {__VA_ARGS__});                                                     \
    }

#define KEYLOFT_TEST_MAIN(...) KEYLOFT_TEST_CLASSES_MAIN_AS(KEYLOFT_TEST_APPLICATION, __VA_ARGS__)
#define KEYLOFT_TEST_GUILESS_MAIN(...) KEYLOFT_TEST_CLASSES_MAIN_AS(QCoreApplication, __VA_ARGS__)
#define KEYLOFT_TEST_SUITES_MAIN(...) KEYLOFT_TEST_SUITES_MAIN_AS(KEYLOFT_TEST_APPLICATION, __VA_ARGS__)
#define KEYLOFT_TEST_GUILESS_SUITES_MAIN(...) KEYLOFT_TEST_SUITES_MAIN_AS(QCoreApplication, __VA_ARGS__)
