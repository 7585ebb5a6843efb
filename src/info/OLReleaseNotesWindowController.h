#pragma once

#include "info/OLReleaseNote.h"
#include "util/WindowController.h"

#include <QList>
#include <memory>

class OLReleaseNotesTableView;
namespace Ui {
class ReleaseNotesWindow;
}

// The release notes window: the versions of "ReleaseNotes.plist", newest first.
class OLReleaseNotesWindowController : public WindowController {
    Q_OBJECT
public:
    explicit OLReleaseNotesWindowController(QObject* parent = nullptr);
    ~OLReleaseNotesWindowController() override;

    static QString defaultResourcePath() { return QStringLiteral(":/info/ReleaseNotes.plist"); }
    // Another list (tests); read when the window loads.
    void setResourcePath(const QString& path) { m_resourcePath = path; }

    static QString windowTitle();
    QList<OLReleaseNote> releaseNotes() const { return m_releaseNotes; }
    OLReleaseNotesTableView* releaseNotesTable() const;

    int numberOfRows() const { return int(m_releaseNotes.size()); }
    // Opens the blog post of the row's version, when it has one.
    bool openBlogURL(int row);
    void dismiss() { close(); }

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void windowDidLoad() override;

private:
    std::unique_ptr<Ui::ReleaseNotesWindow> m_ui;
    QString m_resourcePath = defaultResourcePath();
    QList<OLReleaseNote> m_releaseNotes;
};
