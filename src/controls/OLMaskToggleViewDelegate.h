#pragma once

class QObject;

// The owner of a password mask toggle; told when Return is pressed in either field.
class OLMaskToggleViewDelegate {
public:
    virtual ~OLMaskToggleViewDelegate() = default;
    virtual void maskViewReturnKeyPressed(QObject* sender);
};
