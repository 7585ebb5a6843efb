#pragma once

#include <QWidget>

#include <memory>

class QFrame;
class QLabel;
class QPushButton;
namespace Ui {
class About;
}

// The About window's content: name, version and build, distribution and copyright, and the
// button to the acknowledgments page.
class OLAboutViewController : public QWidget {
    Q_OBJECT
public:
    explicit OLAboutViewController(QWidget* parent = nullptr);
    ~OLAboutViewController() override;

    QLabel* nameField() const;
    QLabel* versionField() const;
    QLabel* distributionField() const;
    QLabel* copyrightField() const;
    QPushButton* showCreditsButton() const;
    QFrame* backgroundBox() const;

    // Fills the fields from the application's information.
    void viewDidLoad();
    void showAcknowledgments();

    // "Version 1.2 (345)", or "Version 1.2" without a build; empty without a version.
    static QString versionText(const QString& version, const QString& build);
    static QString buildVariantName(unsigned variant);
    static QString copyright();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::About> m_ui;
};

// The About window, one for the whole run.
class OLAboutWindowController {
public:
    static OLAboutWindowController& defaultWindowController();
    QWidget* window();
    OLAboutViewController* contentViewController();
    void showWindow();

private:
    OLAboutWindowController() = default;
    std::unique_ptr<OLAboutViewController> m_content;
};
