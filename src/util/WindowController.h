#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>

class WindowController;

// The owner of window controllers (a document): told when a controller's window has loaded.
class WindowControllerOwner {
public:
    virtual ~WindowControllerOwner() = default;
    virtual void windowControllerDidLoadNib(WindowController* controller) { (void)controller; }
};

// Owns one top-level window, made on first use from the controller's interface name. Subclasses
// build their content in loadWindow() and finish wiring in windowDidLoad().
class WindowController : public QObject {
    Q_OBJECT
public:
    explicit WindowController(const QString& windowNibName = QString(), QObject* parent = nullptr);
    ~WindowController() override;

    QString windowNibName() const { return m_nibName; }

    // The window, loaded on first call.
    QWidget* window();
    bool isWindowLoaded() const { return m_window != nullptr; }
    bool isWindowVisible() const { return m_window && m_window->isVisible(); }

    // The owner this controller was added to (a document), or null.
    WindowControllerOwner* document() const { return m_document; }
    void setDocument(WindowControllerOwner* document) { m_document = document; }

    virtual void showWindow();
    virtual void close();

signals:
    void windowDidClose();

protected:
    // Makes the window; the default is an empty top-level widget.
    virtual std::unique_ptr<QWidget> loadWindow();
    virtual void windowDidLoad() {}

private:
    QString m_nibName;
    std::unique_ptr<QWidget> m_window;
    WindowControllerOwner* m_document = nullptr;
};
