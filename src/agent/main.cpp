/*
 * Runs the Sidewick agent in an event loop without windows: a value after --keyloft replaces the
 * program to launch, and a failed start logs its reason and exits with 1 before the loop begins.
 */
#include "platform/foundation/Logging.h"
#include "agent/SidewickAgent.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Sidewick"));
    SidewickAgent agent;
    const QStringList arguments = QCoreApplication::arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--keyloft")); at >= 0 && at + 1 < arguments.size())
        agent.setKeyloftProgram(arguments.at(at + 1));
    QString error;
    if (!agent.start(&error)) {
        qCWarning(lcDesktop).noquote() << "Sidewick does not run:" << error;
        return 1;
    }
    return app.exec();
}
