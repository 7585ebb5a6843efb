#pragma once

#include "attachments/OLAttachmentPrivateCopy.h"
#include "attachments/OLAttachmentViewController.h"

#include <memory>

namespace Ui {
class OLUnknownAttachmentViewController;
}

// Shows an attachment that is neither picture nor PDF: its size and date, and its text when it
// is a text file. It can be handed to another application, after the user agreed, as a private
// copy that is removed when this window closes.
class OLUnknownAttachmentViewController : public OLAttachmentViewController {
    Q_OBJECT
public:
    explicit OLUnknownAttachmentViewController(DMFileAttachmentPtr attachment, QWidget* parent = nullptr);
    ~OLUnknownAttachmentViewController() override;

    bool showsText() const;
    QString shownText() const;
    bool isLoaded() const { return m_loaded; }
    void load();

    // Asks, then writes the private copy and has the desktop open it.
    void openInAnotherApplication();
    QString privateCopyPath() const { return m_copy.path(); }

    using Opener = std::function<bool(const QString& path)>;
    // Tests replace the desktop's opener.
    static void setOpener(Opener opener);

    // Attachments up to this size whose bytes are UTF-8 text are shown as text.
    static constexpr qint64 MaximumTextSize = 4 * 1024 * 1024;

signals:
    void loaded();

private:
    void showData();
    void openCopy();

    std::unique_ptr<Ui::OLUnknownAttachmentViewController> m_ui;
    OLAttachmentPrivateCopy m_copy;
    bool m_loaded = false;
};
