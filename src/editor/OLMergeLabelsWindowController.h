#pragma once

#include "platform/datamodel/DMType.h"

#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>

class OLMergeLabelsWindowController;
class QComboBox;
class QLabel;

// The owner of the merge sheet: told which label to merge into which, and when to end it.
class OLMergeLabelsDelegate {
public:
    virtual ~OLMergeLabelsDelegate() = default;
    virtual void mergeLabelIntoLabel(const DMTypePtr& from, const DMTypePtr& into) = 0;
    virtual void endSheetController(OLMergeLabelsWindowController* controller) { (void)controller; }
};

// The merge sheet: shows the label being merged and offers the other labels as targets,
// item i of the pop-up standing for types()[i].
class OLMergeLabelsWindowController : public QObject {
    Q_OBJECT
public:
    explicit OLMergeLabelsWindowController(QObject* parent = nullptr);
    ~OLMergeLabelsWindowController() override;

    OLMergeLabelsDelegate* delegate() const { return m_delegate; }
    void setDelegate(OLMergeLabelsDelegate* delegate) { m_delegate = delegate; }

    DMTypePtr typeToMerge() const { return m_typeToMerge; }
    void setTypeToMerge(const DMTypePtr& type);
    QList<DMTypePtr> types() const { return m_types; }
    void setTypes(const QList<DMTypePtr>& types);

    // Made on first use.
    QDialog* window();
    QLabel* oldLabelTextField() { return window(), m_oldLabelTextField; }
    QComboBox* mergeLabelPopupButton() { return window(), m_mergeLabelPopupButton; }

    // Opens the sheet over `parent`.
    void beginSheet(QWidget* parent);
    // Ends the shown sheet.
    void endSheet();

    // The sheet's two buttons.
    void merge();
    void cancel();

private:
    void fillPopup();

    OLMergeLabelsDelegate* m_delegate = nullptr;
    DMTypePtr m_typeToMerge;
    QList<DMTypePtr> m_types;
    QPointer<QDialog> m_window;
    QLabel* m_oldLabelTextField = nullptr;
    QComboBox* m_mergeLabelPopupButton = nullptr;
};
