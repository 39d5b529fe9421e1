// The message over many lines: however many there are, the box fits the screen, says how many, and
// its list scrolls; OK and Cancel answer a question as a message box does.
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "gui/ListMessageBox.h"

using namespace tarvelin;

// Builds message boxes over generated lines and checks them from outside, finding the parts by
// object name. One test only shows the box, for several line counts, and measures it on the real
// screen; the other runs it modally and checks which result each button gives. Both take their
// lines from Lines().
class ListMessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    void fitsTheScreenWithItsCount();
    void okAndCancelAnswerAQuestion();
};

namespace {

// Lines are numbered from 0, and arg() replaces both "%1" in a line: the last of 12 reads "Game 11
// (Europe).nes (keeping Game 11 (USA).nes)". The count must be at least 1 where last() is called
// on the result.
QStringList Lines(int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i) lines << QStringLiteral("Game %1 (Europe).nes (keeping Game %1 (USA).nes)").arg(i);
    return lines;
}

}  // namespace

void ListMessageBoxTest::fitsTheScreenWithItsCount() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const int count : {1, 12, 900, 4096}) {
        ListMessageBox box(nullptr, "Exclude the other versions?", "One Version Of Each Game",
                           MessageStyle::OkCancelQuestion, QStringLiteral("%1 Roms to exclude:").arg(count),
                           Lines(count));
        box.show();
        // frameGeometry() includes the title bar and borders, and the available geometry leaves
        // out docks and panels.
        QVERIFY2(box.frameGeometry().height() <= screen.height(), qPrintable(QString::number(count)));
        QVERIFY2(box.frameGeometry().width() <= screen.width(), qPrintable(QString::number(count)));
        QCOMPARE(box.findChild<QLabel*>("count")->text(), QStringLiteral("%1 Roms to exclude:").arg(count));
        auto* list = box.findChild<QListWidget*>("lines");
        QCOMPARE(list->count(), count);
        QCOMPARE(list->item(count - 1)->text(), Lines(count).last());
        // A few lines show whole; many scroll.
        QCOMPARE(list->verticalScrollBar()->maximum() > 0, count >= 900);
    }
}

void ListMessageBoxTest::okAndCancelAnswerAQuestion() {
    struct Case {
        MessageStyle style;
        const char* button;
        int result;
    };
    const Case cases[] = {
        {MessageStyle::OkCancelQuestion, "ok", QDialog::Accepted},
        {MessageStyle::OkCancelQuestion, "cancel", QDialog::Rejected},
        {MessageStyle::OkInformation, "ok", QDialog::Accepted},
    };
    for (const Case& c : cases) {
        ListMessageBox box(nullptr, "text", "caption", c.style, "", Lines(3));
        QCOMPARE(box.findChild<QPushButton*>("cancel") != nullptr, c.style == MessageStyle::OkCancelQuestion);
        QVERIFY(!box.findChild<QLabel*>("count")->isVisibleTo(&box));  // no count given, none shown
        // Queued before exec(), which blocks: the click runs inside the box's own event loop and
        // ends it.
        QTimer::singleShot(0, &box, [&] { box.findChild<QPushButton*>(c.button)->click(); });
        QCOMPARE(box.exec(), c.result);
    }
}

QTEST_MAIN(ListMessageBoxTest)
#include "ListMessageBoxTest.moc"
