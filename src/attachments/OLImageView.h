#pragma once

#include <QImage>
#include <QLabel>

class OLImageView;

// Told when the user put another picture into the view (chosen or dropped).
class OLImageViewDelegate {
public:
    virtual ~OLImageViewDelegate() = default;
    virtual void didUpdateImageAndName(const QImage& image, const QString& name) = 0;
};

// Shows one picture scaled to fit, keeping its aspect. While editable a double click opens a
// file chooser for another picture, and a picture file can be dropped on it.
class OLImageView : public QLabel {
    Q_OBJECT
public:
    explicit OLImageView(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    QImage image() const { return m_image; }

    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);

    OLImageViewDelegate* imageViewDelegate() const { return m_delegate; }
    void setImageViewDelegate(OLImageViewDelegate* delegate) { m_delegate = delegate; }

    // Takes the picture in the file (re-encoded as JPEG) and tells the delegate; false when the
    // file is no readable picture.
    bool takeImageFile(const QString& path);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rescale();

    QImage m_image;
    bool m_editable = false;
    OLImageViewDelegate* m_delegate = nullptr;
};
