#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>

class QDBusMessage;
class X11HotKeyGrabber;

// The helper agent: owns its name on the session bus, holds the hot key Keyloft announced
// (kept in the group's defaults, so that it holds it again after a restart), and on each press
// signals Keyloft, or, when Keyloft does not run, leaves the sentinel file in the group
// container and starts it. Only announcements from the owner of Keyloft's bus name are heard.
class SidewickAgent : public QObject {
    Q_OBJECT
public:
    explicit SidewickAgent(QObject* parent = nullptr);
    ~SidewickAgent() override;

    // Takes the bus name and the hot key; false with `error` when the agent cannot run (no
    // session bus, another agent runs, no X11 display).
    bool start(QString* error);

    // The program started when Keyloft does not run; found beside the agent by default.
    void setKeyloftProgram(const QString& program) { m_keyloftProgram = program; }
    static QString defaultKeyloftProgram();

    QVariantMap hotKey() const { return m_hotKey; }
    bool isHoldingHotKey() const;

public slots:
    void hotKeyPressed();

private slots:
    void hotKeyChanged(const QDBusMessage& message);

private:
    void holdHotKey(const QVariantMap& combination);
    void launchKeyloft();

    std::unique_ptr<X11HotKeyGrabber> m_grabber;
    QVariantMap m_hotKey;
    QString m_keyloftProgram;
};
