#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace FuzzSupport {

namespace {
// Never destroyed: libFuzzer leaves through exit(), and the application must outlive every
// static object that may still use it.
QCoreApplication* g_app = nullptr;
std::unique_ptr<QTemporaryDir> g_scratch;
int g_argc = 1;
char g_name[] = "keyloft-fuzz";
char* g_argv[] = {g_name, nullptr};
} // namespace

void initialise() {
    if (g_app)
        return;
    QStandardPaths::setTestModeEnabled(true);
    // The readers log every refusal; millions of runs need none of that.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg) {
            fprintf(stderr, "%s\n", qPrintable(message));
            std::abort();
        }
    });
    g_app = new QCoreApplication(g_argc, g_argv);
    g_scratch = std::make_unique<QTemporaryDir>();
    if (!g_scratch->isValid())
        std::abort();
}

QString writeInput(const QString& name, const uint8_t* data, size_t size) {
    const QString path = g_scratch->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

QString freshFolder(const QString& name) {
    const QString path = g_scratch->filePath(name);
    QDir(path).removeRecursively();
    if (!QDir().mkpath(path))
        std::abort();
    return path;
}

} // namespace FuzzSupport

// libFuzzer calls this once before the first input; every target shares it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::initialise();
    return 0;
}
