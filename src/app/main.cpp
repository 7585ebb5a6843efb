#include "OLApplication.h"

#include <QMainWindow>

int main(int argc, char** argv) {
    OLApplication::disableCoreDumps();
    OLApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Keyloft"));
    window.resize(960, 640);
    window.show();
    return app.exec();
}
