#pragma once

#include <QComboBox>
#include <QList>
#include <QPixmap>

// A currency picker: a drop-down list whose entries show a coin picture and a
// line of text. changed() is raised only by the user's choices, never by the
// program adding entries or setting the selection.
class TCurrencyPicker : public QComboBox
{
    Q_OBJECT

public:
    explicit TCurrencyPicker(QWidget *parent = nullptr);

    // The image list the entries' picture indexes point into; it must
    // outlive the picker.
    void SetImages(const QList<QPixmap> *images);

    int AddEntry();  // appends an empty entry; returns its position
    void SetEntryText(int position, const QString &text);
    void SetEntryImageIndex(int position, int imageIndex);
    QString EntryText(int position) const;
    int EntryImageIndex(int position) const;

    void SetSelection(int position);  // -1 for none
    int Selection() const;            // -1 when none

signals:
    void changed();

private:
    const QList<QPixmap> *FImages = nullptr;
};
