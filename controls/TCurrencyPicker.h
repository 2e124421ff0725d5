#pragma once

#include "controls/TPickerAccessible.h" // what a screen reader hears of a picker
#include "controls/TPickerModel.h"
#include "core/TTypedSearch.h"
#include "data/TCurrencySearch.h"

#include <QComboBox>
#include <QList>
#include <QPixmap>

#include <functional>

class QStyleOptionComboBox;
class QItemSelectionModel;
class QMouseEvent;
class TPickerDelegate;
class TPickerResults;
class TPickerSearchLine;
class TSearchNotice;

// A currency picker: a drop-down list whose entries show a coin picture and a
// line of text, with its own typed search. changed() is raised only by the
// user's choices (and by every Backspace), never by the program adding
// entries, setting their texts or pictures, or setting the selection.
//
// The closed box's typed search goes by the entries' beginnings (their
// codes). In the open list, typing searches codes, names and countries
// instead (data/TCurrencySearch): the list narrows to the matches, Enter or
// a click chooses one, Escape shows all entries again.
class TCurrencyPicker : public QComboBox
{
    Q_OBJECT

public:
    // Milliseconds of a monotonic clock; the typed search times its pauses
    // with it.
    using TClock = std::function<qint64()>;

    // Without a clock the typed search times its pauses with the steady one.
    explicit TCurrencyPicker(QWidget *parent = nullptr, TClock clock = {});

    // The image list the entries' picture indexes point into. The list is
    // shared, not copied: every picker given the same list holds the same
    // pictures.
    void SetImages(const QList<QPixmap> &images);

    // Replaces every entry by count entries that source makes when they are
    // shown or read; the picker holds none of them (a rate file may have
    // hundreds of thousands of lines). No entry is selected afterwards.
    void SetEntries(int count, TPickerModel::TSource source, TPickerModel::TCodes codes = {});
    QString EntryText(int position) const;
    int EntryImageIndex(int position) const;
    QString EntryCode(int position) const; // the currency code, not parsed from the text

    void SetSelection(int position); // -1 for none
    int Selection() const;           // -1 when none

    // Where the closed box draws its entry: the style's field beside the
    // arrow, one entry high, centred.
    QRect EntryRect() const;

    void showPopup() override;
    void hidePopup() override;
    // The open list's view, made and set up now if it was not made yet.
    QAbstractItemView *List();
    bool ListMade() const { return FListPrepared; }

    // The width the open list needs to show its widest entry whole, frame
    // and scroll bar included.
    int ListWidth() const;

    // The open list's search text; empty while it shows every entry.
    QString ListSearchText() const { return FListText; }
    // The line over the open list that shows it (null before the list is
    // made).
    const TPickerSearchLine *ListSearchLine() const { return FSearchLine; }

signals:
    void changed();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool TypedKey(QKeyEvent *event);
    bool ListSearchKey(QKeyEvent *event);
    bool ListSearchClick(QMouseEvent *event);
    void NarrowList();
    void EndListSearch();
    void ChooseFromResults(int row);
    void ShowInList(QAbstractItemModel *shown, QItemSelectionModel *selection);
    void CurrentIndexChanged(int position);
    bool ListOpen() const;
    void PrepareList();
    void SelectChosenInList();
    void InitBoxOption(QStyleOptionComboBox &option) const;

    TPickerModel *FModel = nullptr;
    TPickerDelegate *FDelegate = nullptr;
    mutable int FWidestEntry = -1; // the widest entry's width; -1: not measured
    TTypedSearch FSearch;
    TCurrencySearch FListSearch;
    QString FListText;
    TPickerResults *FResults = nullptr; // made with the list
    QItemSelectionModel *FResultsSelection = nullptr;
    QItemSelectionModel *FListSelection = nullptr; // the list's own
    TPickerSearchLine *FSearchLine = nullptr;      // made with the list
    TSearchNotice *FSearchNotice = nullptr;        // made with the list
    TClock FClock;
    bool FProgramChange = false;
    bool FListPrepared = false;
};
