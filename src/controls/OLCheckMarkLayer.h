#pragma once

#include <QColor>
#include <QObject>
#include <QPainterPath>

class QPainter;
class QVariantAnimation;

// One stroke of the animated check mark: a path drawn progressively by its
// "drawLineAnimation", optionally over a fill.
class OLCheckMarkLayer : public QObject {
    Q_OBJECT
public:
    OLCheckMarkLayer(const QPainterPath& path, const QColor& stroke, const QColor& fill, double durationSeconds,
                     QObject* parent = nullptr);

    // The circle (filled) and the tick, stroked, fitted into rect.
    static QList<OLCheckMarkLayer*> layersForCheckMark(const QRectF& rect, const QColor& fill, const QColor& stroke,
                                                       QObject* parent);

    QVariantAnimation* drawLineAnimation() const { return m_animation; }
    double durationSeconds() const;
    double progress() const { return m_progress; }
    void paint(QPainter& painter) const;

signals:
    void changed();

private:
    QPainterPath m_path;
    QColor m_stroke;
    QColor m_fill;
    QVariantAnimation* m_animation;
    double m_progress = 0.0;
};
