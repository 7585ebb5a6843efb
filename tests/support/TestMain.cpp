/*
 * Gives the test process a home folder of its own and runs its suites. isolate() hands the folders
 * on through environment variables, so child processes inherit them, and PrivateHomeVariable tells
 * those children not to make another home. The suites then run one after another, and a failing
 * one does not stop the rest.
 */
#include "TestMain.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>

namespace TestSupport {
namespace {
constexpr const char* PrivateHomeVariable = "KEYLOFT_TEST_PRIVATE_HOME";

void setFolder(const char* variable, const QString& path) {
    QDir().mkpath(path);
    qputenv(variable, QFile::encodeName(path));
}
} // namespace

void isolate() {
    if (qEnvironmentVariableIsEmpty(PrivateHomeVariable)) {
        // Lives until the process ends; its destructor removes the folder.
        static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/keyloft-test-home.XXXXXX"));
        if (!home.isValid())
            qFatal("cannot make a private home for the test: %s", qPrintable(home.errorString()));
        setFolder("HOME", home.path());
        setFolder("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")));
        setFolder("XDG_DATA_HOME", home.filePath(QStringLiteral(".local/share")));
        setFolder("XDG_CACHE_HOME", home.filePath(QStringLiteral(".cache")));
        setFolder("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("run")));
        // The XDG rules want the runtime folder open to its owner alone, which is mode 0700.
        QFile::setPermissions(home.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(PrivateHomeVariable, QFile::encodeName(home.path()));
    }
    QStandardPaths::setTestModeEnabled(true);
}

int Suite::operator()(int argc, char** argv) const {
    if (m_runner)
        return m_runner(argc, argv);
    // A factory's object is owned here and deleted once qExec() returns; a runner such as
    // execOne() makes its own.
    std::unique_ptr<QObject> tests(m_factory());
    return QTest::qExec(tests.get(), argc, argv);
}

int execSuites(int argc, char** argv, std::initializer_list<Suite> suites) {
    int failures = 0;
    for (const Suite& suite : suites)
        failures += suite(argc, argv);
    return failures;
}

} // namespace TestSupport
