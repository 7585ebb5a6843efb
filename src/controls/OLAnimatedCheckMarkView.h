#pragma once

#include <QList>
#include <QWidget>

class OLCheckMarkLayer;
class QSequentialAnimationGroup;

// The success pages' check mark: a circle and a tick that draw themselves one after the
// other.
class OLAnimatedCheckMarkView : public QWidget {
    Q_OBJECT
public:
    explicit OLAnimatedCheckMarkView(QWidget* parent = nullptr);

    QList<OLCheckMarkLayer*> checkMarkLayers() const { return m_checkMarkLayers; }

    // Replaces any earlier check mark with a new one, starts drawing it and answers the
    // total drawing time in seconds.
    double animate();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<OLCheckMarkLayer*> m_checkMarkLayers;
    QSequentialAnimationGroup* m_group = nullptr;
};
