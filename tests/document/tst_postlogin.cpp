#include "LoginFixture.h"

#include <QtTest>

class TestPostLogin : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(TestPostLogin)
#include "tst_postlogin.moc"
