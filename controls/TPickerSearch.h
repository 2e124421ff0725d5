#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class TPickerModel;

// What the open list of a currency picker shows while the user searches in
// it: the matching entries of the picker's own model, in the search's order,
// or, when none matches, lines that say so. Those lines can be neither
// chosen nor selected.
class TPickerResults : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit TPickerResults(const TPickerModel *entries, QObject *parent = nullptr);

    // The matching entries' positions, else the lines that say why none.
    void SetResults(QList<int> positions, QStringList notes);
    // The position of the entry a row shows; -1 for a note.
    int EntryAt(int row) const;
    int MatchCount() const { return int(FPositions.size()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const TPickerModel *FEntries;
    QList<int> FPositions;
    QStringList FNotes;
};

// The line over the open list that shows the search text, in the list's
// font, its text where the entries' texts begin, over a rule. A screen
// reader reads it as a label.
class TPickerSearchLine : public QWidget
{
    Q_OBJECT

public:
    explicit TPickerSearchLine(QWidget *parent = nullptr);
    void SetText(const QString &text);
    QString Text() const { return FText; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString FText;
};

// Lets a screen reader hear the search's answer: after a short pause in the
// typing, a notification whose name is the message appears once, as the
// window's result notice does. It takes no room and draws nothing.
class TSearchNotice : public QWidget
{
    Q_OBJECT

public:
    explicit TSearchNotice(QWidget *parent);
    // The message to be heard after the pause; an empty one cancels it.
    void Say(const QString &message);
    QString Message() const { return FMessage; }

    // How long the notice waits for the typing to pause.
    static constexpr int Pause = 300;

private:
    void Appear();

    QString FMessage;
    QTimer FPause;
};
