#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAction;
class QLabel;
class QProgressBar;

// A menu item's view showing up to ten image thumbnails in a row; the user picks one with the
// mouse (hover and click) or the keyboard (left, right, Home, End, then Return or Space). Picking
// triggers the menu item and closes its menu. The images are named images (a file name such as
// "bank.png", see OLThumbnailImage); `selectedImageUrl` answers in the same form.
class ImagePickerMenuItemView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
public:
    static constexpr int SlotCount = 10;
    static constexpr int SlotSize = 40;

    explicit ImagePickerMenuItemView(QWidget* parent = nullptr);
    ~ImagePickerMenuItemView() override;

    QStringList imageUrls() const { return m_imageUrls; }
    // Only the first ten are shown; their thumbnails are made when the view is next drawn.
    void setImageUrls(const QStringList& urls);
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    // The element of imageUrls at the selected index, or an empty string.
    QString selectedImageUrl() const;
    bool thumbnailsNeedUpdate() const { return m_thumbnailsNeedUpdate; }

    // The menu item that picking performs.
    QAction* menuItem() const { return m_menuItem; }
    void setMenuItem(QAction* item) { m_menuItem = item; }

    QList<QLabel*> imageViews() const { return m_imageViews; }
    QList<QProgressBar*> spinners() const { return m_spinners; }
    // The slot under `pos` (the view's coordinates), or -1.
    int slotAt(const QPoint& pos) const;
    // Performs the menu item with the selection; beeps without one.
    void sendAction();

    // The text commands of the keyboard: what a key press is read as.
    enum class Command { None, MoveRight, MoveLeft, MoveToBeginningOfLine, MoveToEndOfLine, InsertNewline };
    void doCommand(Command command);
    void insertText(const QString& text);

signals:
    void selectedIndexChanged(int index);
    // A slot got its thumbnail (tests wait for this).
    void thumbnailShown(int slot);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateThumbnails();
    void setSpinnerTurning(QProgressBar* spinner, bool turning);
    void stopSpinners();
    static Command commandForKey(const QKeyEvent* event);

    QStringList m_imageUrls;
    int m_selectedIndex = -1;
    bool m_thumbnailsNeedUpdate = false;
    unsigned m_generation = 0;
    QList<QLabel*> m_imageViews;
    QList<QProgressBar*> m_spinners;
    QPointer<QAction> m_menuItem;
    QPointer<QWidget> m_observedWindow;
};
