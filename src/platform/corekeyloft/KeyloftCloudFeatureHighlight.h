#pragma once

#include <QList>
#include <QString>

// One page of the Keyloft Cloud feature presentation: a title, a description and the name
// of its picture (an icon name of the desktop theme, with Keyloft's own fallback).
class KeyloftCloudFeatureHighlight {
public:
    KeyloftCloudFeatureHighlight(QString title, QString description, QString imageName)
        : m_title(std::move(title)), m_description(std::move(description)), m_imageName(std::move(imageName)) {}

    QString title() const { return m_title; }
    QString description() const { return m_description; }
    QString imageName() const { return m_imageName; }

    // The pages, in the order they are shown; never empty.
    static QList<KeyloftCloudFeatureHighlight> setupKeyloftCloudFeaturePages();

private:
    QString m_title;
    QString m_description;
    QString m_imageName;
};
