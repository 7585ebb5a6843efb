#pragma once

#include "synckey/handover/OLQRGenerator.h"
#include "synckey/handover/OLQRScanner.h"

#include <QImage>
#include <QLatin1String>
#include <QLineEdit>
#include <QPainter>
#include <QStringList>
#include <QTest>
#include <QWidget>

// A page's control by its object name in the page's .ui file.
template <typename T = QWidget> T* part(const QWidget& page, const char* name) {
    return page.findChild<T*>(QLatin1String(name));
}

// Two payload strings shaped like the encryption's halves; the pages treat them as opaque text.
inline const QStringList TestHalves{QStringLiteral("keyloft://q?v=1&s=c2FsdA"), QStringLiteral("keyloft://r?t=dGFn")};

// A camera for tests: frames are what the test feeds it.
class FakeSource : public OLQRScanFrameSource {
public:
    explicit FakeSource(QString failure = {}) : m_failure(std::move(failure)) {}
    bool start(QString* message) override {
        if (m_failure.isEmpty())
            return true;
        *message = m_failure;
        return false;
    }
    void stop() override {}
    void feed(const QImage& frame) { emit frameArrived(frame); }

    QStringList formats() const override { return formatTitles; }
    int activeFormat() const override { return active; }
    bool setActiveFormat(int index) override {
        if (!switchable)
            return false;
        active = index;
        return true;
    }
    QStringList formatTitles; // none: a camera without a choice
    int active = -1;
    bool switchable = true;

private:
    QString m_failure;
};

// A code as a camera sees it: turned a little on a grey background.
inline QImage pictureOf(const QImage& code, qreal angle = 8) {
    QImage canvas(code.width() + 220, code.height() + 100, QImage::Format_RGB32);
    canvas.fill(QColor(190, 190, 190));
    QPainter painter(&canvas);
    painter.translate(canvas.width() / 2.0, canvas.height() / 2.0);
    painter.rotate(angle);
    painter.drawImage(QPointF(-code.width() / 2.0, -code.height() / 2.0), code);
    return canvas;
}

inline QImage codePicture(const QString& text) {
    return pictureOf(OLQRGenerator::createQRImageForString(text, QSize(300, 300)));
}

// Types a word into a field and leaves it with Tab, as a user would.
inline void typeWord(QLineEdit* field, const QString& word) {
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, word);
    QTest::keyClick(field, Qt::Key_Tab);
}
