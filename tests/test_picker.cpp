/*
 * Tests a currency picker from its parts up to whole windows: the model that makes entries on
 * demand, the delegate that paints them, the closed box, the open list with its search, and the
 * form that converts when the picker raises its event. Most checks pair a selection with the
 * number of changed signals, because a signal too many or too few matters as much as a wrong
 * choice. A fixture shows a real window and gives the picker a clock moved by hand, so typing
 * pauses are exact and cost no waiting. Painting is checked pixel by pixel on an image filled with
 * a foreign colour. Popups and notices that may appear or vanish a little later are polled with
 * the QTRY macros.
 */
#include "TestSupport.h"

#include "controls/TAmountEdit.h"
#include "controls/TCurrencyPicker.h"
#include "controls/TPickerDelegate.h"
#include "controls/TPickerModel.h"
#include "controls/TPickerSearch.h"
#include "controls/U_Fonts.h"
#include "controls/U_Pictures.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QAccessible>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

namespace {

// Sorted by code, and chosen so that searches have something to tell apart: two codes begin with
// S, and two names contain Dollar. The tests' expected rows depend on this order, so a new entry
// moves the positions below.
const QStringList Entries = {
    QStringLiteral("EUR Euro"),
    QStringLiteral("SEK Swedish Krona"),
    QStringLiteral("SGD Singapore Dollar"),
    QStringLiteral("TRY Turkish Lira"),
    QStringLiteral("USD US Dollar"),
};
// Positions in Entries, used both as selections and as model rows. They must be changed together
// with the list.
constexpr int EUR = 0, SEK = 1, SGD = 2, TRY = 3, USD = 4;

// A shown window holding a picker with the given entries, EUR selected and
// focused, on a clock the test moves by hand, and a field that Tab moves to.
struct TPickerFixture
{
    // Fills the picker before selecting, because filling leaves nothing selected. The selection
    // and the focus set here are the starting point that the tests' event counts assume.
    explicit TPickerFixture(const QStringList &texts = Entries)
    {
        Picker->SetImages(Images);
        Picker->SetEntries(
            int(texts.size()),
            [this, texts](int i) {
                // Image numbers go round the pictures there are, so a list longer than the set of
                // coins still gets a valid index for each entry.
                return TPickerEntry{texts[i], i % int(Images.size())};
            },
            [texts](int i) { return texts[i].left(3); });
        Picker->SetSelection(0);
        Picker->setGeometry(10, 10, 240, 30);
        Other->setGeometry(10, 50, 100, 26);
        Window.resize(300, 100);
        Window.show();
        Window.activateWindow();
        Picker->setFocus();
        // A window that does not become active gives only a warning here. Tests that depend on the
        // focus may then fail later, and the warning tells why.
        if (!QTest::qWaitForWindowActive(&Window))
            qWarning("picker window not active");
    }

    // Declared before Window, so the pictures still exist when Window is destroyed and deletes the
    // picker with its other children.
    QList<QPixmap> Images = CoinPictures();
    QWidget Window;
    // The picker reads its time through this function, so adding to Now is all it takes to let
    // time pass. The function refers to this fixture, which therefore must not be copied or moved.
    TCurrencyPicker *Picker = new TCurrencyPicker(&Window, [this] { return Now; });
    QLineEdit *Other = new QLineEdit(&Window);
    // Any starting time would do as long as it only grows, since the tests depend on differences
    // between key times.
    qint64 Now = 100000;
};

// Types a sequence of space-separated keys: a letter, Space, Bksp, Enter,
// Esc, Tab, Down, F4, or +N to let N milliseconds pass.
void Type(TPickerFixture &fixture, QWidget *target, const QString &keys)
{
    // Keys go straight to the target whether or not it has the focus. That is why a sequence can
    // go on after Tab has moved the focus away. An empty sequence types nothing.
    for (const QString &key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Moves the fixture's clock without waiting: "+499" adds 499 to Now. Real timers, such as
        // a delayed notice, are not advanced by this.
        if (key.startsWith(QLatin1Char('+')))
            fixture.Now += key.mid(1).toLongLong();
        else if (key == QLatin1String("Space"))
            QTest::keyClick(target, Qt::Key_Space);
        else if (key == QLatin1String("Bksp"))
            QTest::keyClick(target, Qt::Key_Backspace);
        else if (key == QLatin1String("Enter"))
            QTest::keyClick(target, Qt::Key_Return);
        else if (key == QLatin1String("Esc"))
            QTest::keyClick(target, Qt::Key_Escape);
        else if (key == QLatin1String("Tab"))
            QTest::keyClick(target, Qt::Key_Tab);
        else if (key == QLatin1String("Down"))
            QTest::keyClick(target, Qt::Key_Down);
        else if (key == QLatin1String("F4"))
            QTest::keyClick(target, Qt::Key_F4);
        else
            QTest::keyClick(target, key.at(0).toLatin1());
    }
}

// Paints one entry without a widget, so its pixels depend on the arguments, the default palette
// and the font alone. A null coin is allowed. The default height of 24 is that of an entry with a
// 16 pixel font.
QImage PaintedEntry(const QString &text, bool selected, const QPixmap *coin, const QFont &font,
                    int height = 24)
{
    QImage image(240, height, QImage::Format_ARGB32);
    image.fill(Qt::magenta); // no colour of the palette: shows what went unpainted
    QPainter painter(&image);
    // Uses the default palette in its Active group, the same that Colour reads, so that painted
    // and expected colours can be compared exactly.
    TPickerDelegate::PaintEntry(painter, image.rect(), coin, text, selected, QPalette(),
                                QPalette::Active, font);
    return image;
}

QColor Colour(QPalette::ColorRole role)
{
    return QPalette().color(QPalette::Active, role);
}

QColor At(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}

// The rightmost column in [from, to) holding a pixel of neither colour.
int LastInkedColumn(const QImage &image, int from, int to, const QColor &a, const QColor &b)
{
    // Goes from right to left and stops at the first column with ink, so the result shows how far
    // a text reaches. Without ink it is -1, which fails the callers' greater-than checks, so a
    // text that was not drawn cannot pass.
    for (int x = to - 1; x >= from; --x)
        for (int y = 0; y < image.height(); ++y)
            if (At(image, x, y) != a && At(image, x, y) != b)
                return x;
    return -1;
}

} // namespace

// Qt Test runs each private slot as a test of its own. A slot whose name ends in _data fills the
// table for its namesake, which then runs once per row with fresh objects. No test relies on what
// another left behind, so they can also be run singly.
class TestPicker : public QObject
{
    Q_OBJECT

private slots:
    void fillingAndProgramSelectionRaiseNothing()
    {
        QList<QPixmap> images = CoinPictures();
        TCurrencyPicker picker;
        // Made before the first filling, so that its count covers the whole sequence of calls
        // below.
        QSignalSpy spy(&picker, &TCurrencyPicker::changed);
        picker.SetImages(images);
        // Gives USD an image number unlike the others, so the check at the end shows that the
        // number comes from the entry and not from a default.
        const auto source = [](int i) { return TPickerEntry{Entries[i], i == USD ? 2 : 1}; };
        picker.SetEntries(int(Entries.size()), source);
        QCOMPARE(picker.Selection(), -1); // filling selects nothing
        picker.SetSelection(USD);
        // Fills again while USD is selected, the case where losing or restoring a selection could
        // slip out as an event.
        picker.SetEntries(int(Entries.size()), source);
        picker.SetSelection(USD);
        // Clearing the selection and then setting another are both changes of value, yet made by
        // the program, so they too must stay silent.
        picker.SetSelection(-1);
        picker.SetSelection(EUR);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(picker.Selection(), EUR);
        QCOMPARE(picker.EntryText(USD), Entries[USD]);
        QCOMPARE(picker.EntryImageIndex(USD), 2);
    }

    // The entries' model keeps the rules every view relies on through
    // whatever the picker and a combo box do to it: a source of entries
    // replaced and cleared, and nothing inserted, changed or removed singly.
    void modelKeepsTheModelRules()
    {
        TPickerModel model;
        // Attached before the first source is set, so it watches each later reset and removal and
        // reports a broken rule as a failure of this test.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        int made = 0;
        const auto source = [&made](int position) {
            // Counts the entries made, to prove at the end that the model really took its data
            // from this function.
            ++made;
            return TPickerEntry{QStringLiteral("C%1 name").arg(position), position % 3};
        };
        // The third argument gives the code without building the whole entry. Later sources in
        // this test leave it out.
        model.SetSource(1000, source,
                        [](int position) { return QStringLiteral("C%1").arg(position); });
        QCOMPARE(model.rowCount(), 1000);
        QCOMPARE(model.Entry(999).Text, QStringLiteral("C999 name"));
        // Position 5 has image 5 % 3 = 2.
        QCOMPARE(model.data(model.index(5), TPickerModel::ImageIndexRole).toInt(), 2);
        QCOMPARE(model.data(model.index(5), TPickerModel::CodeRole).toString(), u"C5");
        // Entries belong to the source, so a single row cannot be changed through the model.
        QVERIFY(!model.setData(model.index(6), 2, TPickerModel::ImageIndexRole));
        // One past the last row gives an invalid index, and asking for its data must give an empty
        // value rather than call the source with position 1000.
        QVERIFY(!model.data(model.index(1000)).isValid());
        // The source's entries keep their places: rows go all at once.
        QVERIFY(!model.insertRows(3, 1));
        QVERIFY(!model.insertRows(model.rowCount(), 2));
        QVERIFY(!model.removeRows(10, 2));
        QVERIFY(!model.removeRows(999, 1));
        QCOMPARE(model.rowCount(), 1000);
        // Removing the full range is the one removal allowed. It is what clearing a combo box asks
        // of its model, while the partial ranges above are refused.
        QVERIFY(model.removeRows(0, model.rowCount()));
        QCOMPARE(model.rowCount(), 0);
        model.SetSource(26 * 26 * 26, source);
        QCOMPARE(model.rowCount(), 17576);
        // A negative count is taken as no entries, so rowCount stays within what views expect.
        model.SetSource(-5, source);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(made > 0);
    }

    // The widest text is found without measuring every text whole, and is
    // the one that measuring every text whole finds.
    void widestTextWidthIsTheMeasuredOne()
    {
        // Texts whose width is not simply the sum of their characters' widths, or may not be:
        // kerning, ligatures, joined Arabic letters, a control character and a soft hyphen. A
        // shortcut that adds up single characters would go wrong on some of them.
        const QStringList texts = {
            QStringLiteral("AAA Euro"),
            QStringLiteral("USD US Dollar"),
            QStringLiteral("AVA To Yo WAV"), // kerning pairs
            QStringLiteral("WWW WWWWWWWWWWWWWWWWW"),
            QStringLiteral("iii iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii"),
            QStringLiteral("x") + QChar(0x1b) + QStringLiteral("y"),
            QStringLiteral("ABC Z\u0142oty \u0645\u0635\u0631"), // beyond Latin-1
            QStringLiteral("ABC ofﬁce fi ffl"),
            QStringLiteral("S\u00dfS \u00c4\u00d6\u00dc soft\u00adhyphen"),
            QStringLiteral(" "),
            QString(),
        };
        for (const int pixels : {9, 16, 32}) {
            QFont font(QStringLiteral("Arial"));
            font.setPixelSize(pixels);
            const QFontMetrics metrics(font);
            // Takes the first 0 to 11 texts, so that each one is at some point the newest in the
            // set. With three sizes and two orders this makes 72 models. The empty set must give a
            // width of 0.
            for (qsizetype count = 0; count <= texts.size(); ++count) {
                // Each set in two orders: the widest first and last.
                for (const bool reversed : {false, true}) {
                    QStringList set = texts.first(count);
                    if (reversed)
                        std::reverse(set.begin(), set.end());
                    TPickerModel model;
                    model.SetSource(int(set.size()), [&set](int i) {
                        return TPickerEntry{set[i], 0};
                    });
                    // The plain way to the answer, measuring each text whole. The model's result
                    // must equal it to the pixel, since a width that is too small would cut the
                    // entry.
                    int measured = 0;
                    for (const QString &text : set)
                        measured = qMax(measured, metrics.horizontalAdvance(text));
                    QCOMPARE(model.WidestTextWidth(metrics), measured);
                }
            }
        }
    }

    // A long table of one line repeated (an old local file) is measured as
    // one text; the entry that differs still counts.
    void widestTextWidthOfARepeatedLine()
    {
        const QFontMetrics metrics(PixelFont(QStringLiteral("Arial"), 16));
        const QString usd = QStringLiteral("USD US Dollar");
        const QString wide = QStringLiteral("WWW WWWWWWWWWWWWWWWWWWWWWWWWW");
        constexpr int Count = 60000;
        TPickerModel model;
        // The wide text stands at position 59998, next to last, so looking at the first and last
        // entries or at a sample would miss it.
        model.SetSource(Count, [&](int i) { return TPickerEntry{i == Count - 2 ? wide : usd}; });
        QCOMPARE(model.WidestTextWidth(metrics), metrics.horizontalAdvance(wide));
        // The same number of entries but narrower ones: a width kept from the former source would
        // now be too large and fail the check.
        model.SetSource(Count, [&](int) { return TPickerEntry{usd}; });
        QCOMPARE(model.WidestTextWidth(metrics), metrics.horizontalAdvance(usd));
    }

    // Every picker event runs a conversion, and a rate that cannot be read
    // fails each one with an error box: the one box is start-up's own.
    void startUpRaisesNoPickerEvent()
    {
        TProgramFolder folder;
        folder.WriteRates("USD=abc\r\nJPY=100\r\n");
        // Must exist before the form, whose constructor already raises the error box that is
        // counted.
        TDialogRecorder dialogs;
        TForm2 form(folder.Options());
        // Filling both pickers and selecting in them would add more boxes if any of it raised an
        // event, so a count of one shows that they stayed silent.
        QCOMPARE(dialogs.Count(TDialogKind::Error), 1);
        QCOMPARE(form.cur1->Selection(), 0);
        QCOMPARE(form.cur2->Selection(), 1);
        QCOMPARE(form.cur2->count(), 3);
    }

    void closedBoxKeysRaiseOncePerChange()
    {
        TPickerFixture fixture;
        TCurrencyPicker &picker = *fixture.Picker;
        QSignalSpy spy(&picker, &TCurrencyPicker::changed);
        QTest::keyClick(&picker, Qt::Key_Down);
        QCOMPARE(picker.Selection(), SEK);
        QCOMPARE(spy.count(), 1);
        // A jump over several entries, from position 1 to 4, is one change and raises one event.
        QTest::keyClick(&picker, Qt::Key_End);
        QCOMPARE(picker.Selection(), USD);
        QCOMPARE(spy.count(), 2);
        QTest::keyClick(&picker, Qt::Key_Down); // already the last: nothing changes
        QCOMPARE(picker.Selection(), USD);
        QCOMPARE(spy.count(), 2);
        QTest::keyClick(&picker, Qt::Key_Home);
        QCOMPARE(picker.Selection(), EUR);
        QCOMPARE(spy.count(), 3);
    }

    void openListKeysAndClicksRaiseOncePerChange()
    {
        TPickerFixture fixture;
        TCurrencyPicker &picker = *fixture.Picker;
        QAbstractItemView *list = picker.view();
        QSignalSpy spy(&picker, &TCurrencyPicker::changed);

        picker.showPopup();
        // The list may appear or vanish some time after the call, so its state is polled. Sending
        // keys before it is visible could miss it.
        QTRY_VERIFY(list->isVisible());
        // Two steps from EUR at position 0 highlight SGD at position 2.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(spy.count(), 0); // moving in the open list chooses nothing yet
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(picker.Selection(), SGD);
        QCOMPARE(spy.count(), 1);

        picker.showPopup();
        QTRY_VERIFY(list->isVisible());
        // The rectangle is in the viewport's coordinates, which is why the clicks go to the
        // viewport and not to the list itself. It is used again for the next opening, as the same
        // entries are laid out the same way.
        const QRect usd = list->visualRect(picker.model()->index(USD, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, usd.center());
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(picker.Selection(), USD);
        QCOMPARE(spy.count(), 2);

        // Choosing the entry already selected changes nothing.
        picker.showPopup();
        QTRY_VERIFY(list->isVisible());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, usd.center());
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(spy.count(), 2);

        // Opening and closing raise nothing.
        picker.showPopup();
        QTRY_VERIFY(list->isVisible());
        QTest::keyClick(list, Qt::Key_Escape);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(spy.count(), 2);
    }

    // Each row starts from EUR selected, with no search text. The events column counts signals
    // over the whole sequence, so it also shows which keys in the middle moved the selection.
    void typedSearch_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("selection");
        QTest::addColumn<int>("events");
        // U finds USD and raises one event. S makes the search "us", which still finds USD, so
        // nothing more is raised.
        QTest::newRow("U then S in quick succession") << "u s" << USD << 1;
        QTest::newRow("capitals match small letters") << "U S" << USD << 1;
        // After the pause S starts a new search and finds SEK, the first entry with that letter,
        // hence a second event.
        QTest::newRow("U, a pause, then S") << "u +1000 s" << SEK << 2;
        // With the next row this pins the limit: a gap of exactly 500 ms ends the search, while
        // one of 499 ms continues it.
        QTest::newRow("500 ms is a pause") << "u +500 s" << SEK << 2;
        QTest::newRow("499 ms is not") << "u +499 s" << USD << 1;
        QTest::newRow("letter of the selected entry") << "e" << EUR << 0;
        QTest::newRow("code and blank") << "u s d Space" << USD << 1;
        // Raises an event although the selection stays the same. The form uses this to convert
        // again.
        QTest::newRow("Backspace alone") << "Bksp" << EUR << 1;
        // "s" finds SEK, "sg" finds SGD, Backspace leaves "s", and E makes it "se", which finds
        // SEK again. If Backspace had emptied the search, E alone would have found EUR.
        QTest::newRow("Backspace shortens the search") << "s g Bksp e" << SEK << 4;
        // Backspace restarts the pause as well: the second S comes 600 ms after the first but 300
        // ms after Backspace, so it makes "us" and stays on USD. The second event is the one from
        // Backspace.
        QTest::newRow("Backspace keeps the search going")
            << "u +300 s +300 Bksp +300 s" << USD << 2;
        // S comes 800 ms after U, but Escape in between restarts the pause, so the search becomes
        // "us". Counted from U alone it would have started anew and found SEK.
        QTest::newRow("Escape keeps the search going") << "u +400 Esc +400 s" << USD << 1;
        // Tab counts like Escape here. The later S still reaches the picker, because keys are sent
        // to it directly and not to the focused widget.
        QTest::newRow("Tab keeps the search going") << "u +400 Tab +400 s" << USD << 1;
        QTest::newRow("Enter never matches") << "u Enter s" << USD << 1;
        // X is not added to the search, since "ux" finds nothing. S therefore makes "us" and not
        // "uxs".
        QTest::newRow("no match keeps the search text") << "u x s" << USD << 1;
        // "ut" matches nothing, so T goes on to the list, which finds TRY.
        QTest::newRow("no match passes the key on") << "u t" << TRY << 2;
        // Space opens the list of an ordinary combo box. Here it must be taken up by the search
        // even when it finds nothing.
        QTest::newRow("Space with no match opens nothing") << "Space" << EUR << 0;
    }
    void typedSearch()
    {
        QFETCH(QString, keys);
        QFETCH(int, selection);
        QFETCH(int, events);
        TPickerFixture fixture;
        QSignalSpy spy(fixture.Picker, &TCurrencyPicker::changed);
        Type(fixture, fixture.Picker, keys);
        QCOMPARE(fixture.Picker->Selection(), selection);
        QCOMPARE(spy.count(), events);
        QVERIFY(!fixture.Picker->view()->isVisible()); // typing never opens the list
    }

    // In the open list, typing searches codes, names and countries: the
    // list narrows to the matches, Enter chooses the highlighted one (the
    // first unless the user moved), Escape shows all again and a second
    // Escape closes the list.
    void searchInTheOpenList_data()
    {
        QTest::addColumn<QString>("keys");
        // The list's rows, codes or notes, after the keys (before an Enter).
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("selection");
        QTest::addColumn<int>("events");
        QTest::addColumn<bool>("open");
        const QStringList all = {"EUR", "SEK", "SGD", "TRY", "USD"};
        // Codes beginning with S, then names with an s, then EUR, whose
        // countries (Spain, ...) have one.
        QTest::newRow("a letter narrows, chooses nothing")
            << "s" << QStringList{"SEK", "SGD", "TRY", "USD", "EUR"} << EUR << 0 << true;
        QTest::newRow("a code and Enter") << "s g Enter" << QStringList{"SGD"} << SGD << 1 << false;
        QTest::newRow("capitals") << "S G Enter" << QStringList{"SGD"} << SGD << 1 << false;
        QTest::newRow("a name") << "s w e d Enter" << QStringList{"SEK"} << SEK << 1 << false;
        QTest::newRow("a country") << "s i n g Enter" << QStringList{"SGD"} << SGD << 1 << false;
        // In the open list a pause does not end the search: after two seconds G still makes "sg".
        // The closed box would have started anew.
        QTest::newRow("no pause starts anew")
            << "s +2000 g Enter" << QStringList{"SGD"} << SGD << 1 << false;
        // "turk" is part of the name Turkish Lira, while nothing in "USD US Dollar" contains it,
        // so USD is found by a country and comes second.
        QTest::newRow("a name before a country")
            << "t u r k Enter" << QStringList{"TRY", "USD"} << TRY << 1 << false;
        // Each word has to match: USD has "dollar" but not "sing", so only SGD is left.
        QTest::newRow("two words")
            << "d o l l a r Space s i n g Enter" << QStringList{"SGD"} << SGD << 1 << false;
        QTest::newRow("Enter takes the first match")
            << "d o l l a r Enter" << QStringList{"SGD", "USD"} << SGD << 1 << false;
        QTest::newRow("or the one moved to")
            << "d o l l a r Down Enter" << QStringList{"SGD", "USD"} << USD << 1 << false;
        // Backspace widens the list from SGD to five rows, with SEK first again. The single event
        // is that of Enter, so shortening a search raises none.
        QTest::newRow("Backspace shortens the search")
            << "s g Bksp Enter" << QStringList{"SEK", "SGD", "TRY", "USD", "EUR"} << SEK << 1
            << false;
        QTest::newRow("Backspace to nothing shows all") << "s Bksp" << all << EUR << 0 << true;
        // With no search text to shorten, Backspace acts as in the closed box: one event, the same
        // selection, and the list stays open.
        QTest::newRow("Backspace without a search converts again")
            << "Bksp" << all << EUR << 1 << true;
        // The row shown is a note and not an entry, so Enter has nothing to choose and leaves the
        // list open.
        QTest::newRow("no match: Enter chooses nothing")
            << "x q z Enter" << QStringList{"no match"} << EUR << 0 << true;
        QTest::newRow("a known currency without a rate")
            << "t a i w a n Enter" << QStringList{"no rate for TWD New Taiwan Dollar"} << EUR << 0
            << true;
        QTest::newRow("Escape shows all again") << "s g Esc" << all << EUR << 0 << true;
        // The first Escape drops the matches, so Enter takes the highlighted entry of the full
        // list, which is still EUR, and raises nothing.
        QTest::newRow("Enter after Escape keeps the choice")
            << "s g Esc Enter" << all << EUR << 0 << false;
        QTest::newRow("a second Escape closes") << "s g Esc Esc" << all << EUR << 0 << false;
        QTest::newRow("F4 closes, choosing nothing") << "d o l F4" << all << EUR << 0 << false;
        QTest::newRow("a blank alone searches nothing") << "Space" << all << EUR << 0 << true;
    }
    void searchInTheOpenList()
    {
        QFETCH(QString, keys);
        QFETCH(QStringList, shown);
        QFETCH(int, selection);
        QFETCH(int, events);
        QFETCH(bool, open);
        TPickerFixture fixture;
        TCurrencyPicker &picker = *fixture.Picker;
        QAbstractItemView *list = picker.List();
        QSignalSpy spy(&picker, &TCurrencyPicker::changed);
        picker.showPopup();
        QTRY_VERIFY(list->isVisible());
        // The last key is kept apart, because an Enter closes the list and brings back the full
        // entries. The narrowed rows have to be read before that.
        QStringList typed = keys.split(QLatin1Char(' '));
        const QString last = typed.takeLast();
        Type(fixture, list, typed.join(QLatin1Char(' ')));
        QStringList rows;
        // Reads the list's own model, which during a search holds the matches and not the picker's
        // entries. A note has no code, so its text is taken instead.
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            const QString code = index.data(TPickerModel::CodeRole).toString();
            rows << (code.isEmpty() ? index.data().toString() : code);
        }
        Type(fixture, list, last);
        // Any other last key is part of what is tested, so the rows are read again after it. For
        // "s" alone the first reading saw the full list.
        if (last != QLatin1String("Enter")) {
            rows.clear();
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QModelIndex index = list->model()->index(row, 0);
                const QString code = index.data(TPickerModel::CodeRole).toString();
                rows << (code.isEmpty() ? index.data().toString() : code);
            }
        }
        QCOMPARE(rows, shown);
        QTRY_COMPARE(list->isVisible(), open);
        QCOMPARE(picker.Selection(), selection);
        QCOMPARE(spy.count(), events);
        // The search line shows the search text while there is one.
        const TPickerSearchLine *line = picker.ListSearchLine();
        // Holds for a closed list as well: closing ends the search, so the text is empty and the
        // line is hidden.
        QCOMPARE(line->isVisible(), !picker.ListSearchText().isEmpty());
        if (line->isVisible())
            QCOMPARE(line->Text(), QStringLiteral("Search: ") + picker.ListSearchText());
        // The closed list shows the picker's own entries again, the chosen
        // one current when it opens again.
        if (!open) {
            QCOMPARE(list->model(), picker.model());
            // Opens the list once more to show that nothing of the search is left over: the
            // highlight is on the chosen entry and the search line stays hidden.
            picker.showPopup();
            QTRY_VERIFY(list->isVisible());
            QCOMPARE(list->currentIndex().row(), selection);
            QVERIFY(!line->isVisible());
        }
    }

    // A click on a match chooses it; one on a note chooses nothing.
    void searchAndClick()
    {
        TPickerFixture fixture;
        TCurrencyPicker &picker = *fixture.Picker;
        QAbstractItemView *list = picker.List();
        QSignalSpy spy(&picker, &TCurrencyPicker::changed);
        picker.showPopup();
        QTRY_VERIFY(list->isVisible());
        // Finds nothing, so row 0 is the note that is clicked next.
        Type(fixture, list, QStringLiteral("x q"));
        const QRect note = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, note.center());
        QVERIFY(list->isVisible());
        QCOMPARE(spy.count(), 0);
        // Two Backspaces remove "xq" before "dol" is typed. Otherwise the search would be "xqdol"
        // and still find nothing.
        Type(fixture, list, QStringLiteral("Bksp Bksp d o l"));
        // USD is row 1 among the matches but position 4 in the picker. The click must be turned
        // back into the picker's position, or it would select SEK.
        const QRect usd = list->visualRect(list->model()->index(1, 0));
        QCOMPARE(list->model()->index(1, 0).data(TPickerModel::CodeRole).toString(), "USD");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, usd.center());
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(picker.Selection(), USD);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(list->model(), picker.model());
    }

    // A screen reader hears the search text and the number of matches,
    // once the typing pauses: a notification appears with them as its name.
    void searchIsHeard()
    {
        TPickerFixture fixture;
        TCurrencyPicker &picker = *fixture.Picker;
        QAbstractItemView *list = picker.List();
        picker.showPopup();
        QTRY_VERIFY(list->isVisible());
        // Looked for from the list's window, since the notice need not be a child of the list
        // itself.
        auto *notice = list->window()->findChild<TSearchNotice *>();
        QVERIFY(notice);
        QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(notice);
        QVERIFY(heard);
        QCOMPARE(heard->role(), QAccessible::Notification);
        QAccessibleInterface *line = QAccessible::queryAccessibleInterface(
            const_cast<TPickerSearchLine *>(picker.ListSearchLine()));
        QVERIFY(line);

        // The keys add to one search and do not start anew: "dol", then "dollar sin", then "dollar
        // sinx". Changing one case changes the messages of those after it.
        const QList<std::pair<QString, QString>> cases = {
            {"d o l", "Search: dol, 2 matches"},
            {"l a r Space s i n", "Search: dollar sin, 1 match"},
            {"x", "Search: dollar sinx, no match"},
        };
        for (const auto &[keys, message] : cases) {
            Type(fixture, list, keys);
            // Straight after typing, the new message must not be out yet. A notice still showing
            // the former message is accepted.
            QVERIFY(!notice->isVisible() || notice->accessibleName() != message);
            QTRY_VERIFY2(notice->isVisible() && notice->accessibleName() == message,
                         qPrintable(notice->accessibleName()));
            QCOMPARE(heard->text(QAccessible::Name), message);
            // The search line is read as the part before the comma, without the number of matches.
            QCOMPARE(line->text(QAccessible::Name), message.section(QLatin1Char(','), 0, 0));
        }
        // Nothing is heard of a search that has ended.
        Type(fixture, list, QStringLiteral("Esc"));
        // Checked at once and not polled, so the notice has to go with the key that ends the
        // search.
        QVERIFY(!notice->isVisible());
    }

    // New entries while the list is searched end the search.
    void newEntriesEndTheSearch()
    {
        TPickerFixture fixture;
        TCurrencyPicker &picker = *fixture.Picker;
        QAbstractItemView *list = picker.List();
        picker.showPopup();
        QTRY_VERIFY(list->isVisible());
        Type(fixture, list, QStringLiteral("s g"));
        QCOMPARE(list->model()->rowCount(), 1);
        // The list stays open during this call. The matches on show point into the old entries, so
        // the search has to end before they are used again.
        picker.SetEntries(
            2,
            [](int i) {
                return TPickerEntry{i ? "JPY Yen" : "EUR Euro", -1};
            },
            [](int i) { return QString(i ? "JPY" : "EUR"); });
        QCOMPARE(picker.ListSearchText(), QString());
        QCOMPARE(list->model(), picker.model());
        // Works only if the former text is gone: "sg" left in place would make the search "sgyen",
        // which finds neither entry.
        Type(fixture, list, QStringLiteral("y e n Enter"));
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(picker.Selection(), 1);
    }

    void backspaceRerunsTheConversion()
    {
        TProgramFolder folder;
        folder.WriteRates("USD=2\r\n");
        TDialogRecorder dialogs;
        TForm2 form(folder.Options());
        QCOMPARE(form.ed2->text(), QStringLiteral("2.00"));
        // Puts in a value that no conversion gives, so that the return of 2.00 proves that
        // Backspace ran one.
        form.ed2->setText(QStringLiteral("7.00")); // quietly: raises no change
        QTest::keyClick(form.cur1, Qt::Key_Backspace);
        QCOMPARE(form.ed2->text(), QStringLiteral("2.00"));
        QCOMPARE(form.cur1->Selection(), 0);
        QCOMPARE(dialogs.Shown.size(), 0);
    }

    // The wheel as the window system delivers it (spontaneously, so that Qt
    // may give a widget the focus for it): over a picker without the focus
    // it changes nothing and takes no focus; with the focus it steps.
    void wheel_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("selection");
        QTest::addColumn<int>("changes");
        QTest::newRow("without the focus nothing changes") << false << EUR << 0;
        QTest::newRow("with the focus it steps") << true << SEK << 1;
    }
    void wheel()
    {
        QFETCH(bool, focused);
        QFETCH(int, selection);
        QFETCH(int, changes);
        TPickerFixture fixture;
        TCurrencyPicker &picker = *fixture.Picker;
        (focused ? static_cast<QWidget *>(&picker) : fixture.Other)->setFocus(Qt::TabFocusReason);
        QSignalSpy changed(&picker, &TCurrencyPicker::changed);
        const QPointF at(100, 15);
        // A vertical angle of -120 is one notch towards the user, which steps to the next entry,
        // from EUR to SEK.
        QWheelEvent wheel(at, picker.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        // Calls notify directly, because sendEvent would reset the spontaneous mark set just
        // before, and Qt would then not treat the wheel as coming from the user.
        QApplication::instance()->notify(&picker, &wheel);
        QCOMPARE(picker.Selection(), selection);
        QCOMPARE(changed.count(), changes);
        QCOMPARE(picker.hasFocus(), focused);
    }

    void openListIsTheBoxWideAndScrollsPastEight()
    {
        QStringList texts;
        for (int i = 0; i < 36; ++i)
            texts.append(QStringLiteral("C%1 Currency").arg(i, 2, 10, QLatin1Char('0')));
        TPickerFixture fixture(texts);
        TCurrencyPicker &picker = *fixture.Picker;
        picker.showPopup();
        QTRY_VERIFY(picker.view()->isVisible());
        // 240 is the box's width set by the fixture. These short names need no more.
        QCOMPARE(picker.view()->window()->width(), 240);
        QCOMPARE(picker.view()->visualRect(picker.model()->index(0, 0)).height(), 24);
        QVERIFY(picker.view()->verticalScrollBar()->isVisible());
        // Whole rows of 24 pixels that fit in the viewport. The division drops a part of a row.
        const int shown = picker.view()->viewport()->height() / 24;
        QCOMPARE(shown, 8);
        picker.hidePopup();
    }

    // A drop-down list may be wider than its box: every entry shows whole,
    // and the list keeps the box's width when they fit.
    void openListIsAsWideAsItsWidestEntry_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("wider");
        QTest::newRow("short names: the box's width") << Entries << false;
        QStringList german = Entries;
        for (int i = 0; i < 10; ++i)
            german.append(QStringLiteral("C%1 Currency").arg(i));
        // The long names come after position 14, outside the eight rows first on show, so the
        // width has to take in entries that are not yet visible.
        german.append(QString::fromUtf8("ZAR Südafrikanischer Rand"));
        german.append(QString::fromUtf8("NZD Neuseeland-Dollar"));
        QTest::newRow("long names past eight entries: wider") << german << true;
    }
    void openListIsAsWideAsItsWidestEntry()
    {
        QFETCH(QStringList, texts);
        QFETCH(bool, wider);
        TPickerFixture fixture(texts);
        TCurrencyPicker &picker = *fixture.Picker;
        picker.showPopup();
        QTRY_VERIFY(picker.view()->isVisible());
        QCOMPARE(picker.view()->window()->width() > picker.width(), wider);
        QVERIFY(picker.view()->window()->width() >= picker.width());
        const QFontMetrics metrics(picker.font());
        for (int i = 0; i < texts.size(); ++i) {
            const QRect entry = picker.view()->visualRect(picker.model()->index(i, 0));
            const int needed = TPickerDelegate::EntryWidth(metrics.horizontalAdvance(texts[i]));
            // The row and the viewport are both checked. With more than eight entries the scroll
            // bar takes room from the viewport, and a wide enough window could still cut the text.
            QVERIFY2(entry.width() >= needed && picker.view()->viewport()->width() >= needed,
                     qPrintable(texts[i]));
        }
        picker.hidePopup();
    }

    // The closed box may cut a long entry: its tooltip shows it whole.
    void tooltipIsTheWholeEntry()
    {
        TPickerFixture fixture;
        TCurrencyPicker &picker = *fixture.Picker;
        picker.SetSelection(USD);
        // Sends the tooltip request itself, so the test does not wait for the mouse to rest.
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), picker.mapToGlobal(QPoint(5, 5)));
        QVERIFY(QCoreApplication::sendEvent(&picker, &help));
        QTRY_COMPARE(QToolTip::text(), Entries[USD]);
        // The tooltip belongs to the whole application and would otherwise stay for the next test.
        QToolTip::hideText();
    }

    // Entries made by a source when they are read: none is made by filling,
    // selecting or drawing the box, so a rate table of a million lines costs
    // the picker nothing per line.
    void entriesFromASource()
    {
        TPickerFixture fixture;
        TCurrencyPicker &picker = *fixture.Picker;
        QSignalSpy spy(&picker, &TCurrencyPicker::changed);
        int made = 0;
        constexpr int Count = 1000000;
        picker.SetEntries(Count, [&made](int i) {
            ++made;
            return TPickerEntry{QStringLiteral("C%1").arg(i), i % 3};
        });
        QCOMPARE(picker.count(), Count);
        QCOMPARE(picker.Selection(), -1);
        picker.SetSelection(Count - 1);
        // Draws at once, unlike update, so the entries made for painting are already in the count
        // checked next.
        picker.repaint();
        // The limit leaves room for the few entries that drawing needs, but fails at once if any
        // step goes through the million.
        QVERIFY2(made < 100, qPrintable(QString::number(made)));
        QCOMPARE(picker.EntryText(Count - 1), QStringLiteral("C999999"));
        QCOMPARE(picker.EntryImageIndex(4), 1);
        // A position past the end gives an empty text and does not reach the source, which would
        // have answered "C1000000".
        QCOMPARE(picker.EntryText(Count), QString()); // past the end
        QCOMPARE(spy.count(), 0);

        // Filling again replaces everything.
        picker.SetEntries(2, [](int i) { return TPickerEntry{QString::number(i), -1}; });
        QCOMPARE(picker.count(), 2);
        QCOMPARE(picker.EntryText(1), QStringLiteral("1"));
        picker.clear();
        QCOMPARE(picker.count(), 0);
        QCOMPARE(spy.count(), 0);
    }

    // The list is made when it first opens, with what the box was given
    // before: its font, and a place below the box whatever the style.
    void listMadeOnFirstOpenTakesTheBoxSettings()
    {
        TPickerFixture fixture;
        TCurrencyPicker &picker = *fixture.Picker;
        const QFont font = PixelFont(QStringLiteral("Arial"), 20);
        picker.setFont(font);
        // Searches the children, because QComboBox::view() makes the list when there is none and
        // would spoil this check.
        QVERIFY(!picker.findChild<QAbstractItemView *>()); // not made by the window's start

        picker.showPopup();
        QTRY_VERIFY(picker.view()->isVisible());
        QCOMPARE(picker.view()->font(), font);
        const QPoint boxBottom = picker.mapToGlobal(QPoint(0, picker.height() - 1));
        // The box's last pixel row is the limit, so the list may touch or overlap that one row but
        // not cover the text.
        QVERIFY(picker.view()->window()->geometry().top() >= boxBottom.y());
        picker.hidePopup();

        // Once made, the list follows the box's font.
        const QFont smaller = PixelFont(QStringLiteral("Arial"), 12);
        picker.setFont(smaller);
        QCOMPARE(picker.view()->font(), smaller);
    }

    void drawsSelectedEntry()
    {
        const QList<QPixmap> images = CoinPictures();
        const QFont font = PixelFont(QStringLiteral("Arial"), 16);
        const QString text = QStringLiteral("USD US Dollar");
        const int width = QFontMetrics(font).horizontalAdvance(text);
        // The coin takes columns 2 to 25, followed by a gap of plain background up to the text
        // field at column 30.
        const QImage image = PaintedEntry(text, true, &images[1], font);
        const QColor base = Colour(QPalette::Base);
        const QColor highlight = Colour(QPalette::Highlight);
        const QColor dots = Colour(QPalette::HighlightedText);

        QCOMPARE(At(image, 0, 12), base);
        QCOMPARE(At(image, 1, 12), base);
        QCOMPARE(At(image, 2, 0), base); // the coin's transparent corner
        // Column 14 and row 12 on the image are the coin's own pixel 12, 12, since it starts at
        // column 2 and row 0.
        QCOMPARE(At(image, 2 + 12, 12), images[1].toImage().pixelColor(12, 12));
        QCOMPARE(At(image, 29, 12), base);
        // The text field: rows 1 to 22, columns 30 to 35 + text width,
        // framed by dots of every other pixel.
        QCOMPARE(At(image, 30, 1), dots);
        QCOMPARE(At(image, 31, 1), highlight);
        QCOMPARE(At(image, 30, 2), highlight);
        QCOMPARE(At(image, 31, 12), highlight);
        QCOMPARE(At(image, 34 + width, 12), highlight);
        QCOMPARE(At(image, 31, 0), base);
        QCOMPARE(At(image, 31, 23), base);
        QCOMPARE(At(image, 36 + width, 12), base);
        // Passing the dots' colour keeps the frame from counting as ink. Reaching beyond half the
        // text's width shows that more than its beginning was drawn.
        QVERIFY(LastInkedColumn(image, 32, 34 + width, highlight, dots) > 32 + width / 2);
    }

    void drawsUnselectedEntry()
    {
        const QList<QPixmap> images = CoinPictures();
        const QFont font = PixelFont(QStringLiteral("Arial"), 16);
        const QString text = QStringLiteral("EUR Euro");
        const int width = QFontMetrics(font).horizontalAdvance(text);
        const QImage image = PaintedEntry(text, false, &images[0], font);
        const QColor base = Colour(QPalette::Base);
        // This corner holds a dot when the entry is selected, so the plain background here shows
        // that no frame was drawn.
        QCOMPARE(At(image, 30, 1), base);
        QCOMPARE(At(image, 31, 12), base);
        QCOMPARE(At(image, 36 + width, 12), base);
        QCOMPARE(At(image, 239, 12), base);
        QCOMPARE(At(image, 2 + 12, 12), images[0].toImage().pixelColor(12, 12));
        QVERIFY(LastInkedColumn(image, 32, 240, base, base) > 32 + width / 2);
    }

    void ampersandIsDrawnAsItself()
    {
        const QFont font = PixelFont(QStringLiteral("Arial"), 16);
        const QColor base = Colour(QPalette::Base);
        const QImage image = PaintedEntry(QStringLiteral("&&"), false, nullptr, font);
        const int one = QFontMetrics(font).horizontalAdvance(QLatin1Char('&'));
        // Text drawn with mnemonics would turn "&&" into a single sign. Ink further right than one
        // sign's width shows that both are there.
        QVERIFY(LastInkedColumn(image, 32, 240, base, base) > 32 + one);
    }

    void coinIsCentredInTallerEntries()
    {
        const QList<QPixmap> images = CoinPictures();
        const QFont font = PixelFont(QStringLiteral("Arial"), 40);
        const int height = TPickerDelegate::EntryHeight(font);
        // A large font sets the height itself, with four pixels to spare, instead of the 24 that
        // the coin needs.
        QCOMPARE(height, QFontMetrics(font).height() + 4);
        const QImage image =
            PaintedEntry(QStringLiteral("EUR Euro"), false, &images[0], font, height);
        // The coin is 24 pixels high, so half of what is left goes above it: an entry of 50 would
        // put it at row 13.
        const int top = (height - 24) / 2;
        QCOMPARE(At(image, 2 + 12, top + 12), images[0].toImage().pixelColor(12, 12));
        QCOMPARE(At(image, 2 + 12, top - 1), Colour(QPalette::Base));
    }

    void closedBoxDrawsTheChoiceSelectedOnlyWithFocus()
    {
        TPickerFixture fixture;
        TCurrencyPicker &picker = *fixture.Picker;
        const QRect entry = picker.EntryRect();
        QCOMPARE(entry.height(), 24);
        // Column 31 lies inside the text field but before the letters, so the pixel shows the
        // field's background and not ink.
        const int x = entry.left() + 31, y = entry.center().y();

        QTRY_VERIFY(picker.hasFocus());
        QCOMPARE(picker.grab().toImage().pixelColor(x, y), Colour(QPalette::Highlight));

        picker.clearFocus();
        QCOMPARE(picker.grab().toImage().pixelColor(x, y), Colour(QPalette::Base));

        picker.SetSelection(-1);
        const QImage empty = picker.grab().toImage();
        // Samples a grid over the whole entry, 7 pixels apart across and 5 down, to find a coin,
        // text or highlight left behind.
        for (int px = entry.left(); px <= entry.right(); px += 7)
            for (int py = entry.top(); py <= entry.bottom(); py += 5)
                QCOMPARE(empty.pixelColor(px, py), Colour(QPalette::Base));
    }
};

// Makes the application object that widgets need and runs the slots. The moc output is included
// below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestPicker)
#include "test_picker.moc"
