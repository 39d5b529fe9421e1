// The desktop's file chooser: a name that does not exist yet is taken where the window allows one,
// with no "File not found" in the way.
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "gui/Prompts.h"

using namespace tarvelin;

class FileChooserTest : public QObject {
    Q_OBJECT

private slots:
    void aNameThatDoesNotExistYetIsTaken();
};

namespace {

// Types name into the chooser once it is open, and accepts it.
void AnswerChooser(const QString& name) {
    QTimer::singleShot(0, [name] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(chooser);
        chooser->selectFile(name);
        // A refusal shows its message box ("File not found") instead of closing the chooser: it is
        // closed, and then the chooser.
        QTimer::singleShot(0, [] {
            if (auto* refusal = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) refusal->reject();
        });
        QMetaObject::invokeMethod(chooser, "accept");
        if (chooser->isVisible()) chooser->reject();
    });
}

}  // namespace

void FileChooserTest::aNameThatDoesNotExistYetIsTaken() {
    QTemporaryDir dir;
    QFile(dir.filePath("there.mdb")).open(QIODevice::WriteOnly);
    struct Case {
        const char* name;
        bool mayBeNew;
        bool taken;
    };
    const Case cases[] = {
        {"new.mdb", true, true},
        {"there.mdb", true, true},
        {"there.mdb", false, true},
        {"new.mdb", false, false},
    };
    for (const Case& c : cases) {
        DesktopPrompts prompts;
        const QString path = dir.filePath(c.name);
        AnswerChooser(path);
        const QString chosen = prompts.ChooseFile(nullptr, "Main Database (*.mdb)", c.mayBeNew);
        QCOMPARE(chosen, c.taken ? path : QString());
    }
}

QTEST_MAIN(FileChooserTest)
#include "FileChooserTest.moc"
