/*
 * Lays out one release note: version and date on top, the changes below, the blog button at the
 * bottom right. The texts are taken from the note during construction and the note is not kept, so
 * later changes to it do not show. A click on the button is passed on as blogButtonClicked.
 */
#include "info/OLReleaseTableCellView.h"

#include "info/OLReleaseNote.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

OLReleaseTableCellView::OLReleaseTableCellView(const OLReleaseNote& note, QWidget* parent)
    : QWidget(parent), m_versionField(new QLabel(this)), m_dateField(new QLabel(this)),
      m_blogButton(new QPushButton(tr("Read More…"), this)), m_multilineChangesField(new QLabel(this)) {
    QFont heading = m_versionField->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.15);
    m_versionField->setFont(heading);
    // Plain text keeps characters such as "<" in the notes from being read as markup.
    m_versionField->setTextFormat(Qt::PlainText);
    m_versionField->setText(note.version());
    m_dateField->setTextFormat(Qt::PlainText);
    // The day is taken after conversion to local time: 23:30 UTC on 3 May shows as 4 May at UTC+2.
    // An invalid date leaves the label empty.
    m_dateField->setText(
        note.date().isValid() ? QLocale().toString(note.date().toLocalTime().date(), QLocale::LongFormat) : QString());
    m_dateField->setForegroundRole(QPalette::PlaceholderText);
    m_multilineChangesField->setTextFormat(Qt::PlainText);
    m_multilineChangesField->setWordWrap(true);
    m_multilineChangesField->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_multilineChangesField->setText(note.changes());
    m_blogButton->setVisible(note.blogURL().isValid());
    connect(m_blogButton, &QPushButton::clicked, this, &OLReleaseTableCellView::blogButtonClicked);

    auto* top = new QHBoxLayout;
    top->addWidget(m_versionField);
    top->addStretch();
    top->addWidget(m_dateField);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addLayout(top);
    layout->addWidget(m_multilineChangesField);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_blogButton);
    layout->addLayout(bottom);
}
