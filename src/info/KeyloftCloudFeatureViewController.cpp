/*
 * Shows feature pages one at a time in three labels that share a fade. Page changes go through
 * displayFeature(), which either swaps the contents at once or runs two animation groups in turn:
 * the first fades the labels out, and its finished handler swaps text and picture and starts the
 * second, which fades them in. m_running points at the group in progress and is null at rest,
 * which is how a new change finds and stops an older one.
 */
#include "info/KeyloftCloudFeatureViewController.h"

#include "util/ThemeIcons.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPointer>
#include <QVBoxLayout>

KeyloftCloudFeatureViewController::KeyloftCloudFeatureViewController(QWidget* parent)
    : QWidget(parent), m_titleLabel(new QLabel(this)), m_descriptionLabel(new QLabel(this)),
      m_imageView(new QLabel(this)),
      m_featureHighlights(KeyloftCloudFeatureHighlight::setupKeyloftCloudFeaturePages()) {
    QFont heading = m_titleLabel->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    m_titleLabel->setFont(heading);
    for (QLabel* label : {m_titleLabel, m_descriptionLabel, m_imageView}) {
        label->setAlignment(Qt::AlignCenter);
        label->setTextFormat(Qt::PlainText);
        // The label owns its effect, and a widget can carry only one; m_effects keeps plain
        // pointers so that fade() can drive all three together.
        auto* effect = new QGraphicsOpacityEffect(label);
        effect->setOpacity(1.0);
        label->setGraphicsEffect(effect);
        m_effects.append(effect);
    }
    m_descriptionLabel->setWordWrap(true);
    m_imageView->setMinimumHeight(96);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_imageView);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_descriptionLabel);
    layout->addStretch();
    // An empty list would leave nothing to show: it always holds one page at least.
    if (m_featureHighlights.isEmpty())
        m_featureHighlights.append({tr("Keyloft Cloud"), QString(), QStringLiteral("security-high")});
    setPage(m_featureHighlights.constFirst());
}

bool KeyloftCloudFeatureViewController::isAnimating() const {
    return m_running != nullptr;
}

// Showing the widget again returns it to the first page without a fade, and cancels a page change
// that was still running.
void KeyloftCloudFeatureViewController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    showFirstFeature(false);
}

void KeyloftCloudFeatureViewController::setPage(const KeyloftCloudFeatureHighlight& page) {
    m_titleLabel->setText(page.title());
    m_descriptionLabel->setText(page.description());
    m_imageView->setPixmap(ThemeIcons::icon(page.imageName()).pixmap(88, 88));
}

void KeyloftCloudFeatureViewController::showFirstFeature(bool animated, std::function<void()> completion) {
    m_selectedIndex = 0;
    displayFeature(m_featureHighlights.constFirst(), animated, std::move(completion));
}

void KeyloftCloudFeatureViewController::showNextFeature(std::function<void()> completion) {
    const int next = m_selectedIndex + 1;
    // Past the last page it wraps round: with 3 pages and index 2, next is 3, so page 0 fades in.
    if (next >= m_featureHighlights.size()) {
        showFirstFeature(true, std::move(completion));
        return;
    }
    // The index moves before the fade, so selectedIndex() names the new page while the labels
    // still show the old one.
    m_selectedIndex = next;
    displayFeature(m_featureHighlights.at(next), true, std::move(completion));
}

QParallelAnimationGroup* KeyloftCloudFeatureViewController::fade(qreal to, bool easeOut) {
    auto* group = new QParallelAnimationGroup(this);
    for (QGraphicsOpacityEffect* effect : m_effects) {
        auto* animation = new QPropertyAnimation(effect, "opacity", group);
        animation->setDuration(FadeMs);
        // No start value is set, so each animation begins at the opacity its effect has when
        // started; a fade that interrupts another continues without a jump.
        animation->setEndValue(to);
        animation->setEasingCurve(easeOut ? QEasingCurve::OutQuad : QEasingCurve::InQuad);
        group->addAnimation(animation);
    }
    return group;
}

void KeyloftCloudFeatureViewController::displayFeature(const KeyloftCloudFeatureHighlight& page, bool animated,
                                                       std::function<void()> completion) {
    if (m_running) {
        // Stopping a group before its end does not emit finished, so the interrupted change
        // neither swaps its page nor runs its completion.
        m_running->stop();
        m_running->deleteLater();
        m_running = nullptr;
    }
    if (!animated) {
        for (QGraphicsOpacityEffect* effect : m_effects)
            effect->setOpacity(1.0);
        setPage(page);
        if (completion)
            completion();
        return;
    }
    QParallelAnimationGroup* out = fade(0.0, true);
    m_running = out;
    // The page is captured by value because the caller's reference may be gone when the fade ends.
    connect(out, &QAbstractAnimation::finished, this, [this, out, page, completion] {
        out->deleteLater();
        setPage(page);
        QParallelAnimationGroup* in = fade(1.0, false);
        m_running = in;
        connect(in, &QAbstractAnimation::finished, this, [this, in, completion] {
            in->deleteLater();
            m_running = nullptr;
            if (completion)
                completion();
        });
        in->start();
    });
    out->start();
}
