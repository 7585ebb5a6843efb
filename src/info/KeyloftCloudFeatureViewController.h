#pragma once

#include "platform/corekeyloft/KeyloftCloudFeatureHighlight.h"

#include <QList>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QLabel;
class QParallelAnimationGroup;

// The Keyloft Cloud feature pages, one at a time: a page change fades the title, description
// and picture out (0.5 s) and the next page in (0.5 s).
class KeyloftCloudFeatureViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int FadeMs = 500;

    explicit KeyloftCloudFeatureViewController(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* descriptionLabel() const { return m_descriptionLabel; }
    QLabel* imageView() const { return m_imageView; }
    QList<KeyloftCloudFeatureHighlight> featureHighlights() const { return m_featureHighlights; }
    int selectedIndex() const { return m_selectedIndex; }
    // A page change is running.
    bool isAnimating() const;

    void showFirstFeature(bool animated, std::function<void()> completion = {});
    void displayFeature(const KeyloftCloudFeatureHighlight& page, bool animated, std::function<void()> completion = {});
    void showNextFeature(std::function<void()> completion = {});

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setPage(const KeyloftCloudFeatureHighlight& page);
    QParallelAnimationGroup* fade(qreal to, bool easeOut);

    QLabel* m_titleLabel;
    QLabel* m_descriptionLabel;
    QLabel* m_imageView;
    QList<QGraphicsOpacityEffect*> m_effects;
    QList<KeyloftCloudFeatureHighlight> m_featureHighlights;
    int m_selectedIndex = 0;
    QParallelAnimationGroup* m_running = nullptr;
};
