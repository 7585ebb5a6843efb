/*
 * Declares the one-time password tests; each _data slot supplies rows to its namesake.
 */
#pragma once

#include <QObject>

class TestOneTimePassword : public QObject {
    Q_OBJECT
private slots:
    void rfcVectors_data();
    void rfcVectors();
    void values_data();
    void values();
    void periodBoundary();
};
