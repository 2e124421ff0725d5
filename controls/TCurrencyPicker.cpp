#include "controls/TCurrencyPicker.h"

#include "controls/TPickerDelegate.h"
#include "controls/TPickerSearch.h"
#include "controls/TPickerStyle.h"
#include "core/Edition.h"
#include "data/U_Data.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>
#include <QWheelEvent>

#include <chrono>

namespace {

qint64 MonotonicMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Keys that type a character: printable ones and Backspace, Tab, Enter and
// Escape. Alt and Meta combinations are shortcuts, not typing.
bool IsCharacterKey(const QKeyEvent &event)
{
    if (event.modifiers() & (Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event.text();
    return !text.isEmpty() && text != QStringLiteral("\x7f");
}

} // namespace

TCurrencyPicker::TCurrencyPicker(QWidget *parent, TClock clock)
    : QComboBox(parent), FModel(new TPickerModel(this)), FDelegate(new TPickerDelegate(this)),
      FClock(clock ? std::move(clock) : TClock(MonotonicMilliseconds))
{
    setModel(FModel);
    // Any change of the entries may change the widest one.
    const auto forget = [this] { FWidestEntry = -1; };
    connect(FModel, &QAbstractItemModel::modelReset, this, forget);
    connect(FModel, &QAbstractItemModel::rowsInserted, this, forget);
    connect(FModel, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(FModel, &QAbstractItemModel::dataChanged, this, forget);
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    // The window gives the picker its size. The size-adjust policy stays at
    // its default: setting it makes the list at once (see PrepareList).
    // Characters must arrive as key presses for the typed search.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // Only a click or Tab gives a picker the focus: scrolling past it must
    // not take the focus, and with it the currency (see wheelEvent).
    setFocusPolicy(Qt::StrongFocus);
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(16);
    setFont(arial);

    connect(this, &QComboBox::currentIndexChanged, this, &TCurrencyPicker::CurrentIndexChanged);
}

void TCurrencyPicker::PrepareList()
{
    // The list (a view, its frame and their connections) is made when it
    // first opens, not with the picker: a window's start makes none that
    // nobody opens. Anything that asks for view() before (a test, say) gets
    // it made early; it is set up here all the same.
    if (FListPrepared)
        return;
    FListPrepared = true;
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!view()->isVisible())
            SelectChosenInList();
    });
    // The style first: it decides how the list is laid out and where it
    // opens.
    auto *style = new TPickerStyle;
    style->setParent(this);
    setStyle(style);
    setItemDelegate(FDelegate);
    view()->window()->setFont(font());
    view()->setFont(font());
    view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view()->setTextElideMode(Qt::ElideNone);
    // Every entry is one line of the same height: the list need not ask
    // each of a long list's entries for its size.
    if (auto *list = qobject_cast<QListView *>(view()))
        list->setUniformItemSizes(true);
    // Installed after the list's own filters, so they see the keys and the
    // clicks first.
    view()->installEventFilter(this);
    view()->viewport()->installEventFilter(this);

    // The search in the open list: the matches are shown through a model
    // of their own, and the line over the list shows the search text; both
    // are made with the list, not with the picker.
    FListSelection = view()->selectionModel();
    FResults = new TPickerResults(FModel, this);
    FResultsSelection = new QItemSelectionModel(FResults, this);
    QWidget *popup = view()->window();
    FSearchLine = new TPickerSearchLine(popup);
    FSearchLine->setFont(font());
    FSearchLine->hide();
    if (auto *layout = qobject_cast<QBoxLayout *>(popup->layout()))
        layout->insertWidget(qMax(0, layout->indexOf(view())), FSearchLine);
    FSearchNotice = new TSearchNotice(popup);
}

void TCurrencyPicker::SelectChosenInList()
{
    // In the closed list only the chosen entry is selected, not the last
    // one the pointer or the keys passed over.
    QItemSelectionModel *selection = view()->selectionModel();
    const QModelIndex chosen = model()->index(currentIndex(), modelColumn(), rootModelIndex());
    if (chosen.isValid())
        selection->select(chosen, QItemSelectionModel::ClearAndSelect);
    else
        selection->clearSelection();
}

QAbstractItemView *TCurrencyPicker::List()
{
    PrepareList();
    return view();
}

void TCurrencyPicker::showPopup()
{
    PrepareList();
    // A list opened again shows every entry.
    EndListSearch();
    QComboBox::showPopup();
    // A drop-down list may be wider than its box: as wide as its widest
    // entry, so that no name is cut. It stays on the screen, moving left
    // if it must.
    QWidget *popup = view()->window();
    const int wanted = ListWidth();
    if (!popup->isVisible() || popup->width() >= wanted)
        return;
    QRect frame = popup->geometry();
    frame.setWidth(wanted);
    if (const QScreen *screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        if (frame.right() > available.right())
            frame.moveRight(qMax(available.right(), available.left() + frame.width() - 1));
        if (frame.left() < available.left())
            frame.moveLeft(available.left());
    }
    popup->setGeometry(frame);
}

void TCurrencyPicker::hidePopup()
{
    // The list shows the picker's own entries again before it closes, with
    // the chosen one current: whatever the combo box takes from the list
    // as it closes is an entry of its own model.
    EndListSearch();
    QComboBox::hidePopup();
}

void TCurrencyPicker::ShowInList(QAbstractItemModel *shown, QItemSelectionModel *selection)
{
    QAbstractItemView *list = view();
    if (list->model() == shown)
        return;
    // A view makes a selection model for every model it is given; the
    // list keeps its own two, so that what listens to its first one (the
    // combo box) goes on hearing it.
    list->setModel(shown);
    QItemSelectionModel *made = list->selectionModel();
    list->setSelectionModel(selection);
    if (made != selection)
        delete made;
}

void TCurrencyPicker::NarrowList()
{
    const TEditionTexts &texts = Edition();
    const TCurrencySearch::TResult found = FListSearch.Find(FListText);
    QStringList notes;
    if (found.Matches.isEmpty()) {
        for (const QString &code : found.Unrated)
            notes << texts.PickerNoRate.arg(CurrencyEntryText(code));
        if (notes.isEmpty())
            notes << texts.PickerNoMatch;
    }
    FResults->SetResults(found.Matches, notes);
    ShowInList(FResults, FResultsSelection);
    QAbstractItemView *list = view();
    // The first match is the highlighted one, which Enter chooses.
    if (FResults->MatchCount() > 0)
        list->setCurrentIndex(FResults->index(0));
    list->scrollToTop();
    const QString line = texts.PickerSearch.arg(FListText);
    FSearchLine->SetText(line);
    FSearchLine->show();
    const int count = FResults->MatchCount();
    const QString answer = count == 0   ? notes.join(QStringLiteral(", "))
                           : count == 1 ? texts.PickerOneMatch
                                        : texts.PickerManyMatches.arg(count);
    FSearchNotice->Say(line + QStringLiteral(", ") + answer);
}

void TCurrencyPicker::EndListSearch()
{
    FListText.clear();
    if (!FListPrepared)
        return;
    FSearchNotice->Say(QString());
    FSearchLine->hide();
    FSearchLine->SetText(QString());
    if (view()->model() != FResults)
        return;
    ShowInList(FModel, FListSelection);
    FResults->SetResults({}, {});
    const QModelIndex chosen = model()->index(currentIndex(), modelColumn(), rootModelIndex());
    view()->setCurrentIndex(chosen);
    if (chosen.isValid())
        view()->scrollTo(chosen);
}

void TCurrencyPicker::ChooseFromResults(int row)
{
    const int position = FResults->EntryAt(row);
    if (position < 0)
        return;                // a line that says why nothing matches
    setCurrentIndex(position); // raises changed() when the position differs
    hidePopup();
}

// A key in the open list: letters search, Enter chooses, Backspace shortens
// the search text and Escape ends the search. Comes for the key's shortcut
// check as well, which is where the list's own handling takes Enter and
// Escape. Returns true when it took the key.
bool TCurrencyPicker::ListSearchKey(QKeyEvent *event)
{
    const bool press = event->type() == QEvent::KeyPress;
    const bool searching = !FListText.isEmpty();
    if (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier | Qt::ControlModifier))
        return false;
    // The closed box's search times its pauses from every character key,
    // those typed in the open list too.
    if (press && IsCharacterKey(*event) && event->key() != Qt::Key_Backspace)
        FSearch.KeyPressed(FClock());
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!searching)
            return false;
        if (press) {
            const QModelIndex current = view()->currentIndex();
            ChooseFromResults(current.isValid() ? current.row() : 0);
        }
        event->accept();
        return true;
    case Qt::Key_Escape:
        if (!searching)
            return false;
        if (press)
            EndListSearch();
        event->accept();
        return true;
    case Qt::Key_Backspace:
        if (!press)
            return false;
        if (!searching) {
            // As in the closed box: the conversion runs again.
            FSearch.KeyPressed(FClock());
            FSearch.Backspace();
            emit changed();
            return true;
        }
        FListText.chop(1);
        if (FListText.isEmpty())
            EndListSearch();
        else
            NarrowList();
        return true;
    default: break;
    }
    const QString text = event->text();
    if (!press || text.isEmpty() || !text.at(0).isPrint())
        return false;
    // A search begins with a character other than a blank, which the list
    // keeps for itself.
    if (!searching && text.trimmed().isEmpty())
        return false;
    FListText += text;
    NarrowList();
    return true;
}

bool TCurrencyPicker::ListSearchClick(QMouseEvent *event)
{
    // A click on a match chooses it; on a line that says why nothing
    // matches, or below the lines, it chooses nothing.
    const QModelIndex at = view()->indexAt(event->position().toPoint());
    if (at.isValid())
        ChooseFromResults(at.row());
    return true;
}

int TCurrencyPicker::ListWidth() const
{
    if (FWidestEntry < 0) {
        // Measured once for each set of entries; the delegate says how
        // wide an entry is drawn.
        FWidestEntry = TPickerDelegate::EntryWidth(FModel->WidestTextWidth(QFontMetrics(font())));
    }
    if (!FListPrepared)
        return FWidestEntry;
    // Beside the entries, the list's frames and its scroll bar.
    const QAbstractItemView *list = view();
    const QWidget *popup = list->window();
    if (popup->isVisible())
        return FWidestEntry + popup->width() - list->viewport()->width();
    int chrome = 2 * list->frameWidth();
    if (count() > maxVisibleItems())
        chrome += list->verticalScrollBar()->sizeHint().width();
    return FWidestEntry + chrome;
}

void TCurrencyPicker::SetEntries(int count, TPickerModel::TSource source,
                                 TPickerModel::TCodes codes)
{
    const QScopedValueRollback guard(FProgramChange, true);
    EndListSearch();
    FModel->SetSource(count, std::move(source), std::move(codes));
    // The search keys are made when the user first searches.
    FListSearch.SetEntries(
        FModel->rowCount(), [model = FModel](int i) { return model->Code(i); },
        [model = FModel](int i) { return model->Entry(i).Text; });
    setCurrentIndex(-1);
}

void TCurrencyPicker::SetImages(const QList<QPixmap> &images)
{
    FDelegate->SetImages(images);
    update();
}

QString TCurrencyPicker::EntryText(int position) const
{
    return FModel->Entry(position).Text;
}

int TCurrencyPicker::EntryImageIndex(int position) const
{
    return FModel->Entry(position).ImageIndex;
}

QString TCurrencyPicker::EntryCode(int position) const
{
    return FModel->index(position).data(TPickerModel::CodeRole).toString();
}

void TCurrencyPicker::SetSelection(int position)
{
    const QScopedValueRollback guard(FProgramChange, true);
    setCurrentIndex(position);
}

int TCurrencyPicker::Selection() const
{
    return currentIndex();
}

void TCurrencyPicker::CurrentIndexChanged(int position)
{
    if (!FProgramChange && position >= 0)
        emit changed();
}

bool TCurrencyPicker::ListOpen() const
{
    return FListPrepared && view()->isVisible();
}

// The closed box's typed search (the open list searches with ListSearchKey).
// Returns true when it consumed the key.
bool TCurrencyPicker::TypedKey(QKeyEvent *event)
{
    if (!IsCharacterKey(*event))
        return false;
    FSearch.KeyPressed(FClock());
    switch (event->key()) {
    case Qt::Key_Backspace:
        FSearch.Backspace();
        emit changed();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: return false;
    default: break;
    }
    const int found = FSearch.Type(event->text(), count(), [this](int i) { return EntryText(i); });
    if (found < 0)
        return false;
    setCurrentIndex(found); // raises changed() when the position differs
    return true;
}

bool TCurrencyPicker::event(QEvent *event)
{
    // Tab never reaches keyPressEvent: focus handling takes it first.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && IsCharacterKey(*key))
            FSearch.KeyPressed(FClock());
    }
    // The closed box may cut a long name; its tooltip shows it whole.
    if (event->type() == QEvent::ToolTip) {
        const QString text = EntryText(currentIndex());
        const auto *help = static_cast<QHelpEvent *>(event);
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this, EntryRect());
        return true;
    }
    return QComboBox::event(event);
}

bool TCurrencyPicker::eventFilter(QObject *watched, QEvent *event)
{
    // The list's current entry is the one a screen reader hears as focused;
    // once the list is closed none of its entries has the focus. Opening it
    // makes the chosen entry current again. Not at once: the list is hidden
    // before the combo box takes the current entry as the user's choice.
    if (FListPrepared && watched == view() && event->type() == QEvent::Hide) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!view()->isVisible()) {
                    view()->selectionModel()->setCurrentIndex(QModelIndex(),
                                                              QItemSelectionModel::NoUpdate);
                    SelectChosenInList();
                }
            },
            Qt::QueuedConnection);
    }
    // In the open list, typing searches codes, names and countries.
    if (FListPrepared && watched == view()
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
        && ListSearchKey(static_cast<QKeyEvent *>(event)))
        return true;
    // Enter takes the list's current entry as the choice while the list is
    // still open, before the combo box closes it: a screen reader hears the
    // change of the box's entry (TPickerAccessible) as a change away from
    // the focused entry of the list and leaves it unsaid, and hears the
    // entry once, with the box that takes the focus back. Taken after the
    // list has closed, the entry came again after the box. The combo box
    // takes Enter as the shortcut override that comes before the key. (A
    // search's matches choose their own way, in ListSearchKey.)
    if (FListPrepared && watched == view() && view()->model() == model()
        && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const QModelIndex current = view()->currentIndex();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ListOpen() && current.isValid())
            setCurrentIndex(current.row());
    }
    if (FListPrepared && watched == view()->viewport()
        && event->type() == QEvent::MouseButtonRelease && view()->model() == FResults
        && ListSearchClick(static_cast<QMouseEvent *>(event)))
        return true;
    return QComboBox::eventFilter(watched, event);
}

void TCurrencyPicker::keyPressEvent(QKeyEvent *event)
{
    if (TypedKey(event))
        return;
    // The combo box would open its list on Space; typing never opens it.
    if (IsCharacterKey(*event) && event->key() == Qt::Key_Space) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TCurrencyPicker::InitBoxOption(QStyleOptionComboBox &option) const
{
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    // Drawn as an editable box: a field in the window colour beside the
    // arrow button, the look of a drop-down list, where the style would
    // otherwise paint a push button.
    option.editable = true;
}

QRect TCurrencyPicker::EntryRect() const
{
    QStyleOptionComboBox option;
    InitBoxOption(option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const int entryHeight = TPickerDelegate::EntryHeight(font());
    return QRect(field.left(), (height() - entryHeight) / 2, field.width(), entryHeight);
}

void TCurrencyPicker::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    InitBoxOption(option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);

    const QRect entry = EntryRect();
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const int position = currentIndex();
    if (position < 0) {
        painter.fillRect(entry, palette().color(group, QPalette::Base));
        return;
    }
    TPickerDelegate::PaintEntry(painter, entry, FDelegate->Coin(EntryImageIndex(position)),
                                itemText(position), hasFocus() || ListOpen(), palette(), group,
                                font());
}

void TCurrencyPicker::wheelEvent(QWheelEvent *event)
{
    // The wheel chooses a currency only in the picker that has the focus;
    // over any other it changes nothing.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void TCurrencyPicker::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        FWidestEntry = -1; // measured in the old font
        // Before the list is made a new font concerns the box alone; the
        // combo box would make the list just to hand the font on, and
        // PrepareList hands it on when the list is made.
        if (!FListPrepared) {
            QWidget::changeEvent(event);
            return;
        }
        view()->setFont(font());
    }
    QComboBox::changeEvent(event);
}
