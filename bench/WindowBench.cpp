// Times the window on a generated full-size collection (tarvelin_bench_generate DIR): the start-up to a
// filled list, the part of it that comes after the scan (the list's lines, the totals and the filter),
// and a refilter after a keystroke in the filter box. Run offscreen:
//
//   QT_QPA_PLATFORM=offscreen tarvelin_bench_window DIR [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "app/AppState.h"
#include "app/Jobs.h"
#include "common/Paths.h"
#include "gui/Prompts.h"
#include "gui/QtMainWindow.h"

namespace {

using tarvelin::Answer;

// Prompts that nobody answers: every question is "OK", every chooser cancelled.
class SilentPrompts : public tarvelin::Prompts {
public:
    Answer Message(QWidget*, const QString& text, const QString&, tarvelin::MessageStyle, const QString&) override {
        std::fprintf(stderr, "message: %s\n", text.toLocal8Bit().constData());
        return Answer::Ok;
    }
    QString ChooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
    QString ChooseFile(QWidget*, const QString&, bool) override { return {}; }
    QString ChooseSaveFile(QWidget*, const QString&, const QString&) override { return {}; }
    QAction* ChooseFromMenu(QMenu&, const QPoint&) override { return nullptr; }
    int RunDialog(QDialog&) override { return 0; }
    void OpenWithDesktop(const QString&) override {}
};

// The best of runs timings of what, in seconds.
double Best(int runs, const std::function<void()>& what) {
    double best = 1e30;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        what();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void Row(const char* what, double seconds, double aim) {
    std::printf("%-44s %8.1f ms   (aim at most %.0f ms)%s\n", what, seconds * 1000, aim * 1000,
                seconds <= aim ? "" : "   MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [RUNS]\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    const std::string dir = tarvelin::WithTrailingSeparator(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    SilentPrompts prompts;

    int roms = 0;
    const double startUp = Best(runs, [&] {
        tarvelin::AppState state = tarvelin::AppState::ForProgramDir(dir);
        tarvelin::QtMainWindow window(state, prompts, dir);
        window.show();
        window.StartUp();
        window.WaitForJob();
        roms = state.catalogue.count();
        window.hide();
    });

    tarvelin::AppState state = tarvelin::AppState::ForProgramDir(dir);
    tarvelin::QtMainWindow window(state, prompts, dir);
    window.show();
    window.StartUp();
    window.WaitForJob();
    // What the window does once the scan has ended: the list's lines, its selection, the totals and
    // the filter.
    // Painted too: ready means on the screen.
    const double afterScan = Best(runs, [&] {
        tarvelin::RefreshRomList(state, window);
        QCoreApplication::processEvents();
        window.repaint();
    });

    auto* filter = window.findChild<QLineEdit*>(QStringLiteral("filter"));
    // A letter that most lines hold, a second one that hides most of them, and back to all lines.
    double refilter = 0;
    for (const auto& keys : {std::pair<Qt::Key, char>{Qt::Key_A, 'a'}, {Qt::Key_Q, 'q'}}) {
        refilter = std::max(refilter, Best(runs, [&] {
                                          QTest::keyClick(filter, keys.second);
                                          window.repaint();
                                          QTest::keyClick(filter, Qt::Key_Backspace);
                                          window.repaint();
                                      }) / 2);
    }
    // What a keystroke left in sight, to show that it filtered.
    QTest::keyClick(filter, 'q');
    auto* count = window.findChild<QLabel*>(QStringLiteral("notTaken"));
    const std::string shown = count->text().toStdString();
    filter->clear();
    window.close();

    std::printf("window on %s: %d ROMs; best of %d runs\n", dir.c_str(), roms, runs);
    std::printf("%-44s %8.1f ms\n", "start-up to a filled list (scan included)", startUp * 1000);
    Row("window ready after the scan", afterScan, 1.0);
    Row("refilter after a keystroke", refilter, 0.050);
    std::printf("(after typing \"q\": %s)\n", shown.c_str());
    return 0;
}
