#include "controls/U_Accessible.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QtTest>

// Links for screen readers: the role, the press action, and an interface
// that Qt had made before the widget became a link; drop-down lists that
// keep their own names.
class TestAccessible : public QObject
{
    Q_OBJECT

private slots:
    void linkFollowsOnPress_data()
    {
        QTest::addColumn<bool>("describedFirst");
        QTest::newRow("marked, then described") << false;
        QTest::newRow("described first, its interface made") << true;
    }
    void linkFollowsOnPress()
    {
        QFETCH(bool, describedFirst);
        QLabel label(QStringLiteral("http://127.0.0.1:9"));
        const TAccessibleText text{QStringLiteral("Home page"), QStringLiteral("Opens it.")};
        int followed = 0;
        // Another child of the widget must not pass for the link's target.
        new QObject(&label);
        if (describedFirst) {
            Describe(&label, text);
            QVERIFY(QAccessible::queryAccessibleInterface(&label));
            MarkAsLink(&label, [&followed] { ++followed; });
        } else {
            MarkAsLink(&label, [&followed] { ++followed; });
            Describe(&label, text);
        }

        QAccessibleInterface *link = QAccessible::queryAccessibleInterface(&label);
        QVERIFY(link);
        QCOMPARE(link->role(), QAccessible::Link);
        QCOMPARE(link->text(QAccessible::Name), text.Name);
        QCOMPARE(link->text(QAccessible::Description), text.Description);
        QVERIFY(link->actionInterface());
        link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(followed, 1);
    }

    // Qt on Unix would call the list after its entry; the entry is its value.
    void choiceKeepsItsOwnName()
    {
        QComboBox box;
        box.addItems({QStringLiteral("EUR Euro"), QStringLiteral("USD United States Dollar")});
        MarkAsNamedChoice(&box);
        Describe(&box, {QStringLiteral("First currency"), QStringLiteral("The currency.")});
        box.setCurrentIndex(1);

        QAccessibleInterface *choice = QAccessible::queryAccessibleInterface(&box);
        QVERIFY(choice);
        QCOMPARE(choice->role(), QAccessible::ComboBox);
        QCOMPARE(choice->text(QAccessible::Name), QStringLiteral("First currency"));
        QCOMPARE(choice->text(QAccessible::Description), QStringLiteral("The currency."));
        QCOMPARE(choice->text(QAccessible::Value), QStringLiteral("USD United States Dollar"));
    }
};

QTEST_MAIN(TestAccessible)
#include "test_accessible.moc"
